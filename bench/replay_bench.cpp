// Writing and reading the replay file of a ten-minute run: the time, the file's size and the
// allocations each takes (zlib's own state comes from malloc and is not counted).
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "SampleRuns.h"
#include "replay/ReplayFile.h"

namespace {

void BM_EncodeTenMinutes(benchmark::State& state) {
    const replay::Recording run = replay::TenMinuteRun();
    std::size_t bytes = 0;
    long allocations = 0;
    for (auto _ : state) {
        long before = bench_support::Allocations();
        std::vector<std::uint8_t> file = replay::Encode(run);
        allocations = bench_support::Allocations() - before;
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
    state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_EncodeTenMinutes)->Unit(benchmark::kMillisecond);

void BM_DecodeTenMinutes(benchmark::State& state) {
    const std::vector<std::uint8_t> file = replay::Encode(replay::TenMinuteRun());
    long allocations = 0;
    for (auto _ : state) {
        long before = bench_support::Allocations();
        replay::Decoded decoded = replay::Decode(file);
        allocations = bench_support::Allocations() - before;
        if (!decoded.recording) state.SkipWithError(decoded.error.c_str());
        benchmark::DoNotOptimize(decoded.recording);
    }
    state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_DecodeTenMinutes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
