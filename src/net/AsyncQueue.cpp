#include "net/AsyncQueue.h"

#include "runtime/Error.h"

namespace net {

void AsyncQueue::Enqueue(std::shared_ptr<AsyncOp> op) {
    int put = put_.load(std::memory_order_relaxed);
    if (Next(put) == get_) rt::voError("AsyncQueue queue overflow!");
    ring_[static_cast<size_t>(put)] = std::move(op);
    put_.store(Next(put), std::memory_order_release);
    worker_.Start();
}

void AsyncQueue::RunUnsafe() {
    int run = run_.load(std::memory_order_relaxed);
    while (run != put_.load(std::memory_order_acquire)) {
        ring_[static_cast<size_t>(run)]->ExecuteUnsafe();
        run = Next(run);
        run_.store(run, std::memory_order_release);
    }
}

void AsyncQueue::UpdateAsyncEvents() {
    // Restarts a worker that ended just after Enqueue found it still running.
    if (run_.load(std::memory_order_acquire) != put_.load(std::memory_order_relaxed)) worker_.Start();
    while (get_ != run_.load(std::memory_order_acquire)) {
        // Taken out of the ring here, so the operation and what it holds are released on this thread.
        std::shared_ptr<AsyncOp> op = std::move(ring_[static_cast<size_t>(get_)]);
        get_ = Next(get_);
        op->Complete(socket_);
    }
}

}  // namespace net
