/*
 * Every call to this replaced scalar operator new adds one to a relaxed atomic counter, which
 * Allocations reads; both deletes free what malloc returned.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
}

namespace bench_support {
long Allocations() { return allocations.load(std::memory_order_relaxed); }
}  // namespace bench_support

// Counting replacements; GCC cannot see that these allocate with malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // A zero-byte request asks malloc for one byte, so it still returns a usable pointer; a failed
    // malloc throws bad_alloc.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
