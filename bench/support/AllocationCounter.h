// Counts the heap allocations the benchmarked code makes, through a replaced global operator new,
// so a benchmark can report allocations per update or per frame.
#pragma once

namespace bench_support {

// Allocations made by the process so far.
long Allocations();

}  // namespace bench_support
