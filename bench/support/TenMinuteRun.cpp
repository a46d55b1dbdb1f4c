/*
 * Plays one scripted run without a window and records it. A settable clock and an input device are
 * installed and a run is requested. Each update feeds a scripted key, advances the clock, updates
 * and renders between the recorder's calls. The loop stops when the recorder hands back a finished
 * recording, which is then encoded to bytes.
 */
#include "TenMinuteRun.h"

#include <memory>
#include <optional>
#include <utility>

#include "input/InputDevice.h"
#include "kit/Draw.h"
#include "kit/Ports.h"
#include "kit/State.h"
#include "replay/Recorder.h"
#include "replay/ReplayFile.h"
#include "runtime/Error.h"
#include "world/RunFlow.h"
#include "world/Update.h"
#include "world/World.h"

namespace bench_support {

namespace {

// Updates in ten minutes at 60 a second: 36,000.
constexpr int kTenMinutes = 10 * 60 * 60;

class SetClock final : public yorv::Clock {
public:
    int Millisecs() override { return now; }
    int now = 0;
};

// The key going down (positive) or up (negative) at update u of the run, or 0.
int ScriptedKey(int u) {
    constexpr int kLeft = 37, kUp = 38, kRight = 39, kEnter = 13, kEscape = 27, kSpace = 32;
    // During play, Space is tapped every 40 updates and Left then Right every 600; after that,
    // Escape, Up and Enter are pressed in turn.
    if (u < kTenMinutes) {
        const std::pair<int, int> everyForty[] = {{10, kSpace}, {14, -kSpace}};
        const std::pair<int, int> everySixHundred[] = {{100, kLeft}, {120, -kLeft}, {130, kRight}, {150, -kRight}};
        for (auto [at, key] : everyForty)
            if (u % 40 == at) return key;
        for (auto [at, key] : everySixHundred)
            if (u % 600 == at) return key;
        return 0;
    }
    const std::pair<int, int> quit[] = {{0, kEscape}, {3, -kEscape}, {20, kUp},
                                        {22, -kUp},   {30, kEnter},  {32, -kEnter}};
    for (auto [at, key] : quit)
        if (u - kTenMinutes == at) return key;
    return 0;
}

}  // namespace

TenMinuteRun RecordTenMinuteRun(long (*allocations)()) {
    using namespace yorv;
    rt::QuietPrinting quiet;
    auto device = std::make_unique<input::InputDevice>();
    SetClock clock;
    InstallPorts({.clock = &clock, .input = device.get()});
    SetDefaults();
    player.idA = 20240701;  // an identity the score server files runs under
    player.idB = 123456789;
    replay::Recorder recorder(*device);
    RequestRun(1);
    NoScreens screens;
    std::optional<replay::Recording> finished;
    TenMinuteRun recorded;
    long atStart = 0;
    int runStart = 0;
    // The 400 extra updates leave room for the quit keys and the recording to finish; if it never
    // finishes, file stays empty.
    for (int update = 1; update < kTenMinutes + 400 && !finished; ++update) {
        // Keys and the allocation baseline start at the first update in Playing mode, so the
        // screens before it get no scripted input.
        if (flow.mode == GameMode::Playing && runStart == 0) {
            runStart = update;
            if (allocations) atStart = allocations();
        }
        int key = runStart ? ScriptedKey(update - runStart) : 0;
        if (key) device->KeyEvent(key > 0 ? input::event::KeyDown : input::event::KeyUp, key > 0 ? key : -key);
        // Update 60 gives 1000 ms; integer division makes the steps 16 or 17 ms.
        clock.now = update * 1000 / 60;
        recorder.BeginUpdate(clock.now);
        UpdateGame(screens);
        // Read after UpdateGame of the last play update, so the count spans exactly 36,000 updates
        // from runStart.
        if (allocations && runStart != 0 && update - runStart == kTenMinutes - 1)
            recorded.allocationsDuringPlay = allocations() - atStart;
        recorder.EndUpdate();
        device->EndUpdate();
        recorder.OnRender(1280, 720);
        RenderWorld(1280, 720, run.paused == 1);
        finished = recorder.TakeFinished();
    }
    InstallPorts({});
    if (finished) recorded.file = replay::Encode(*finished);
    return recorded;
}

}  // namespace bench_support
