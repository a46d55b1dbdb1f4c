// Verifying a ten-minute run: a real run recorded in this process (Easy, the hero swinging his
// sword and stepping about for ten minutes, then quitting from the pause menu), written to bytes
// and verified as the score server and --verify do: read, played again, every hash checked. The
// recording reports the allocations the updates made during the ten minutes of play.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <vector>

#include "AllocationCounter.h"
#include "input/InputDevice.h"
#include "kit/Controls.h"
#include "kit/Draw.h"
#include "kit/Ports.h"
#include "kit/State.h"
#include "replay/Recorder.h"
#include "replay/ReplayFile.h"
#include "replay/Verify.h"
#include "runtime/Error.h"
#include "world/RunFlow.h"
#include "world/Update.h"
#include "world/World.h"

namespace {

constexpr int kTenMinutes = 10 * 60 * 60;
constexpr int kLeft = 37, kUp = 38, kRight = 39, kEnter = 13, kEscape = 27, kSpace = 32;

class BenchClock final : public yorv::Clock {
public:
    int Millisecs() override { return now; }
    int now = 0;
};

// Which key goes down (positive) or up (negative) at update u of the run, or 0.
int ScriptedKey(int u) {
    if (u < kTenMinutes) {
        if (u % 40 == 10) return kSpace;
        if (u % 40 == 14) return -kSpace;
        if (u % 600 == 100) return kLeft;
        if (u % 600 == 120) return -kLeft;
        if (u % 600 == 130) return kRight;
        if (u % 600 == 150) return -kRight;
        return 0;
    }
    switch (u - kTenMinutes) {
    case 0: return kEscape;
    case 3: return -kEscape;
    case 20: return kUp;
    case 22: return -kUp;
    case 30: return kEnter;
    case 32: return -kEnter;
    default: return 0;
    }
}

struct Recorded {
    std::vector<std::uint8_t> file;
    long allocationsWhileRecording = 0;  // during the ten minutes of play, before the pause
};

Recorded RecordTenMinutes() {
    using namespace yorv;
    rt::QuietPrinting quiet;
    auto device = std::make_unique<input::InputDevice>();
    BenchClock clock;
    InstallPorts({.clock = &clock, .input = device.get()});
    SetDefaults();
    replay::Recorder recorder(*device);
    RequestRun(1);
    NoScreens screens;
    std::optional<replay::Recording> finished;
    int runStart = 0;
    long allocationsAtStart = 0, allocationsAtEnd = 0;
    for (int update = 1; update < kTenMinutes + 400 && !finished; ++update) {
        if (flow.mode == GameMode::Playing && runStart == 0) {
            runStart = update;
            allocationsAtStart = bench_support::Allocations();
        }
        int key = runStart ? ScriptedKey(update - runStart) : 0;
        if (key) device->KeyEvent(key > 0 ? input::event::KeyDown : input::event::KeyUp, key > 0 ? key : -key);
        clock.now = update * 1000 / 60;
        recorder.BeginUpdate(clock.now);
        UpdateGame(screens);
        if (runStart != 0 && update - runStart == kTenMinutes - 1) allocationsAtEnd = bench_support::Allocations();
        recorder.EndUpdate();
        device->EndUpdate();
        recorder.OnRender(1280, 720);
        RenderWorld(1280, 720, run.paused == 1);
        finished = recorder.TakeFinished();
    }
    InstallPorts({});
    if (!finished) return {};
    return {replay::Encode(*finished), allocationsAtEnd - allocationsAtStart};
}

void BM_VerifyTenMinuteRun(benchmark::State& state) {
    static const Recorded recorded = RecordTenMinutes();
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
    state.counters["allocations_while_recording"] = static_cast<double>(recorded.allocationsWhileRecording);
}
BENCHMARK(BM_VerifyTenMinuteRun)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
