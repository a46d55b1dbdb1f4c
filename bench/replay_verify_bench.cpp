// Verifying a ten-minute run: a real run recorded in this process (Easy, the hero swinging his
// sword and stepping about for ten minutes, then quitting from the pause menu), written to bytes
// and verified as the score server and --verify do: read, played again, every hash checked. The
// recording reports the allocations the updates made during the ten minutes of play.
#include <benchmark/benchmark.h>

#include <vector>

#include "AllocationCounter.h"
#include "TenMinuteRun.h"
#include "replay/Verify.h"

namespace {

void BM_VerifyTenMinuteRun(benchmark::State& state) {
    static const bench_support::TenMinuteRun recorded = bench_support::RecordTenMinuteRun(bench_support::Allocations);
    const std::vector<std::uint8_t>& file = recorded.file;
    replay::Verdict verdict;
    for (auto _ : state) {
        verdict = replay::Verify(file);
        benchmark::DoNotOptimize(verdict.score);
    }
    if (verdict.kind != replay::VerdictKind::Valid) state.SkipWithError(("not valid: " + verdict.reason).c_str());
    state.counters["updates"] = verdict.updates;
    state.counters["score"] = verdict.score;
    state.counters["file_bytes"] = static_cast<double>(file.size());
    state.counters["allocations_while_recording"] = static_cast<double>(recorded.allocationsDuringPlay);
}
BENCHMARK(BM_VerifyTenMinuteRun)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
