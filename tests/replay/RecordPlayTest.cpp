// Recording a run and playing it again in one process, without the file: the four-hit run is
// played with renders coming 0, 1 or 2 at a time between updates, the window changing size and
// the pointer moving, as a real window's loop does, and the playback must reach every recorded
// state hash and the same score from a game whose state was put elsewhere meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "GameState.h"
#include "RunScripts.h"
#include "input/InputDevice.h"
#include "kit/Controls.h"
#include "kit/Draw.h"
#include "kit/Ports.h"
#include "kit/Random.h"
#include "kit/Sound.h"
#include "kit/State.h"
#include "replay/Playback.h"
#include "replay/Recorder.h"
#include "replay/ReplayFile.h"
#include "replay/ReplayScreens.h"
#include "replay/StartState.h"
#include "replay/Verify.h"
#include "world/RunFlow.h"
#include "world/World.h"

using namespace yorv;
using testing_support::ResetState;

namespace {

void FreshGame() {
    ResetState(flow);
    ResetState(player);
    ResetState(view);
    ResetState(controls);
    ResetState(drawList);
    ResetState(run);
    SetDefaults();
}

struct Played {
    replay::Recording run;
    int score = 0;
};

// What a window's loop can do besides: lose focus for a while, rendering on between two updates,
// or deliver a flurry of pointer moves before one update.
struct Extras {
    int gapUpdate = 0, gapRenders = 0;
    std::size_t flurryKey = 0;  // the moves come just before this scripted key
    int flurryMoves = 0;
};

// The four-hit run from the menu, recorded as the shell records it; after a fresh start, or after
// whatever the game did before in this process.
Played PlayFourHits(bool fresh = true, Extras extras = {}) {
    input::InputDevice device;
    testing_support::ManualClock clock;
    InstallPorts({.clock = &clock, .input = &device});
    if (fresh) FreshGame();
    replay::Recorder recorder(device);
    RequestRun(2);
    NoScreens screens;
    std::vector<testing_support::ScriptedKey> keys = testing_support::ScriptKeys(testing_support::FourHitsScript());
    std::size_t next = 0;
    Played played;
    for (int update = 1; update <= 1400 && !played.run.Updates(); ++update) {
        // The moves come before the update's keys: an input cut short loses the keys.
        if (extras.flurryMoves > 0 && next == extras.flurryKey && keys[next].update == update)
            for (int m = 0; m < extras.flurryMoves; ++m)
                device.MouseEvent(input::event::MouseMove, -1, 400.0f + static_cast<float>(m % 100), 300.0f);
        for (; next < keys.size() && keys[next].update == update; ++next)
            device.KeyEvent(keys[next].down ? input::event::KeyDown : input::event::KeyUp, keys[next].code);
        if (update % 7 == 0) device.MouseEvent(input::event::MouseMove, -1, 3.0f * update, 100.5f);
        if (update == 300) {  // what the device ignores; the file could not hold it
            device.KeyEvent(input::event::KeyDown, 600);
            device.MouseEvent(input::event::MouseMove, -1, std::nanf(""), 0);
        }
        clock.now = update * 1000 / 60 + update % 3;  // the jitter of a real clock
        recorder.BeginUpdate(clock.now);
        UpdateGame(screens);
        recorder.EndUpdate();
        device.EndUpdate();
        int width = update < 500 ? 640 : 800, height = update < 500 ? 480 : 450;
        int renders = update == extras.gapUpdate ? extras.gapRenders : update % 3;
        for (int r = 0; r < renders; ++r) {
            recorder.OnRender(width, height);
            RenderWorld(width, height, run.paused == 1);
        }
        if (auto finished = recorder.TakeFinished()) played.run = std::move(*finished);
    }
    played.score = static_cast<int>(Hero(kPlrScore));
    InstallPorts({});
    return played;
}

// Plays the recording in a game put elsewhere first; the error, or "" when it reproduced.
std::string PlayBack(const replay::Recording& recording, int& score) {
    FreshGame();
    view.scrx = 999;
    SeedRnd(4242);
    controls.kdis.fill(1);
    replay::Playback playback(recording);
    if (!playback.Begin()) return playback.Error();
    replay::ReplayScreens screens;
    while (!playback.Done())
        if (!playback.Step(screens)) break;
    score = static_cast<int>(Hero(kPlrScore));
    InstallPorts({});
    if (!playback.Error().empty()) return playback.Error();
    return flow.mode == GameMode::Menu ? "" : "the run did not end";
}

// The recording written, read back and verified as the score server does.
replay::Verdict Verified(const replay::Recording& recording) {
    replay::Decoded read = replay::Decode(replay::Encode(recording));
    if (!read.recording) {
        replay::Verdict unread;
        unread.reason = read.error;
        return unread;
    }
    return replay::Verify(replay::Encode(*read.recording));
}

}  // namespace

TEST(RecordPlayTest, ARecordedRunPlaysAgainToEveryHashAndTheSameScore) {
    Played played = PlayFourHits();
    ASSERT_GT(played.run.Updates(), 900u) << "the run was not recorded to its end";
    EXPECT_EQ(played.run.header.difficulty, 2);
    EXPECT_EQ(played.run.header.score, played.score);
    EXPECT_EQ(played.run.hashes.size(), played.run.Updates() / replay::kHashInterval + 1);
    EXPECT_GE(played.run.sizes.size(), 2u);  // the window changed size during the run

    int score = -1;
    EXPECT_EQ(PlayBack(played.run, score), "");
    EXPECT_EQ(score, played.score);
    replay::Decoded read = replay::Decode(replay::Encode(played.run));
    ASSERT_TRUE(read.recording) << read.error;
    EXPECT_EQ(read.recording->events.size(), played.run.events.size());
}

TEST(RecordPlayTest, ASecondRunOfTheSessionPlaysAgainFromAFreshGame) {
    PlayFourHits();
    Played second = PlayFourHits(false);
    ASSERT_GT(second.run.Updates(), 900u);
    int score = -1;
    EXPECT_EQ(PlayBack(second.run, score), "");
    EXPECT_EQ(score, second.score);
}

TEST(RecordPlayTest, ChangedInputOrRendersAreCaughtWhereTheyDiverge) {
    Played played = PlayFourHits();
    ASSERT_GT(played.run.Updates(), 900u);
    struct Case {
        const char* what;
        void (*change)(replay::Recording&);
    } cases[] = {
        {"a key", [](replay::Recording& r) {
             for (replay::InputEvent& e : r.events)
                 if (e.kind == replay::InputKind::Key && e.data == 39) e.data = 37;
         }},
        {"the window's size", [](replay::Recording& r) { r.sizes.back().height = 600; }},
        {"the clock at the start", [](replay::Recording& r) { r.clocks[0] += 1; }},
    };
    for (const Case& c : cases) {
        replay::Recording changed = played.run;
        c.change(changed);
        int score = 0;
        EXPECT_NE(PlayBack(changed, score), "") << c.what;
    }
}

TEST(RecordPlayTest, RunsWithAFocusGapOrAFlurryOfMovesVerifyOnTheBuildThatRecordedThem) {
    struct Case {
        const char* what;
        Extras extras;
    } cases[] = {
        {"5000 renders between two updates while walking", {.gapUpdate = 250, .gapRenders = 5000}},
        {"5000 pointer moves before the first step", {.flurryKey = 0, .flurryMoves = 5000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Played played = PlayFourHits(true, c.extras);
        ASSERT_GT(played.run.Updates(), 900u) << "the run was not recorded to its end";
        std::uint32_t mostRenders = *std::max_element(played.run.renders.begin(), played.run.renders.end());
        std::uint32_t mostEvents = *std::max_element(played.run.eventCounts.begin(), played.run.eventCounts.end());
        EXPECT_GE(std::max(mostRenders, mostEvents), 5000u);
        replay::Verdict verdict = Verified(played.run);
        EXPECT_EQ(verdict.reason, "");
        EXPECT_EQ(verdict.kind, replay::VerdictKind::Valid);
        EXPECT_EQ(verdict.score, played.score);

        // The run cut as a recorder with one byte of renders and a thousand events an update
        // would keep it does not verify.
        replay::Recording cut = played.run;
        std::size_t event = 0;
        for (std::size_t u = 0; u < cut.Updates(); ++u) {
            cut.renders[u] = std::min<std::uint32_t>(cut.renders[u], 255);
            if (cut.eventCounts[u] > 1024) {
                auto from = cut.events.begin() + static_cast<std::ptrdiff_t>(event + 1024);
                cut.events.erase(from, from + (cut.eventCounts[u] - 1024));
                cut.eventCounts[u] = 1024;
            }
            event += cut.eventCounts[u];
        }
        EXPECT_NE(Verified(cut).kind, replay::VerdictKind::Valid);
    }
}

// Each value of the start block the game cannot hold, put in a run that otherwise verifies: the
// run is refused naming the value, and the game keeps its own.
TEST(RecordPlayTest, StartValuesTheGameCannotHoldAreRefusedWithTheirName) {
    Played played = PlayFourHits();
    ASSERT_GT(played.run.Updates(), 900u);
    ASSERT_EQ(Verified(played.run).kind, replay::VerdictKind::Valid) << Verified(played.run).reason;

    struct Case {
        void (*craft)(replay::HeldInput&);
        std::string reason;
    } cases[] = {
        {[](replay::HeldInput&) { sound.lChan = -1000; }, "sound.lChan = -1000, not 0 to 31"},
        {[](replay::HeldInput&) { online.levels = 1000000; }, "online.levels = 1000000, not 1 to 3"},
        {[](replay::HeldInput&) { sound.musicPlaying = 3; }, "sound.musicPlaying = 3, not 0 to 2"},
        {[](replay::HeldInput&) { run.partto = kParticles; }, "run.partto = 250, not 0 to 249"},
        {[](replay::HeldInput&) { drawList.font = kImageSlots; }, "drawList.font = 150, not 0 to 149"},
        {[](replay::HeldInput&) { drawList.imgD[7] = -1; }, "drawList.imgD[7] = -1, not 0 to 4096"},
        {[](replay::HeldInput&) { controls.keyPadMouse = 3; }, "controls.keyPadMouse = 3, not 0 to 2"},
        {[](replay::HeldInput&) { controls.mx = std::numeric_limits<int>::min(); },
         "controls.mx = -2147483648, not -52428800 to 52428800"},
        {[](replay::HeldInput&) { flow.lastRank = 5; }, "flow.lastRank = 5, not -1 to 4"},
        {[](replay::HeldInput&) { flow.menuPos[kPauseHighlight] = 1 << 30; },
         "flow.menuPos[40] = 1073741824, not -1048576 to 1048576"},
        {[](replay::HeldInput&) { player.settings[kSetPlays] = std::numeric_limits<int>::max(); },
         "player.settings[5] = 2147483647, not -1000000000 to 1000000000"},
        {[](replay::HeldInput&) { view.jscrw = 0; }, "view.jscrw = 0, not 1 to 800"},
        {[](replay::HeldInput&) { view.scrollSpeedY = 0; }, "view.scrollSpeedY = 0, not 1 to 64"},
        {[](replay::HeldInput&) { view.scrx = std::numeric_limits<float>::infinity(); },
         "view.scrx = inf, not -1e+06 to 1e+06"},
        {[](replay::HeldInput&) { controls.blocks[kCtlLeftX] = std::nanf(""); }, "controls.blocks[21] = nan, not -2 to 2"},
        {[](replay::HeldInput&) { stats.updateSampleTime = 3e9f; },
         "stats.updateSampleTime = 3e+09, not 0 to 2.14748e+09"},
        {[](replay::HeldInput&) { online.names[20 * 2 + 1] = rt::String(std::string(65, 'a')); },
         "online.names[1] = a text of 65 bytes, not 64 at most"},
        {[](replay::HeldInput& held) { held.mouseY = 1e9f; }, "input.mouseY = 1e+09, not -65536 to 65536"},
        {[](replay::HeldInput& held) { held.joysticks[2].joyY[1] = -2; },
         "input.joysticks[2].joyY[1] = -2, not -1 to 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // The state the run began from, with the one value crafted.
        input::InputDevice device;
        std::string error;
        ASSERT_TRUE(replay::ApplyStart(played.run.start, 2, device, error)) << error;
        replay::HeldInput held = replay::HeldInput::Of(device);
        c.craft(held);
        replay::Recording crafted = played.run;
        crafted.start = replay::CaptureStart(held, 2);

        FreshGame();
        ResetState(sound);
        ResetState(stats);
        online.levels = 3;
        sound.lChan = 5;
        replay::Verdict verdict = Verified(crafted);
        EXPECT_EQ(verdict.kind, replay::VerdictKind::Invalid);
        EXPECT_EQ(verdict.reason, "start state holds " + c.reason);
        EXPECT_EQ(sound.lChan, 5) << "a refused start changed the game";
        EXPECT_EQ(online.levels, 3);
    }
}
