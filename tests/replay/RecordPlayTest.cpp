// Recording a run and playing it again in one process, without the file: the four-hit run is
// played with renders coming 0, 1 or 2 at a time between updates, the window changing size and
// the pointer moving, as a real window's loop does, and the playback must reach every recorded
// state hash and the same score from a game whose state was put elsewhere meanwhile.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GameState.h"
#include "RunScripts.h"
#include "input/InputDevice.h"
#include "kit/Controls.h"
#include "kit/Draw.h"
#include "kit/Ports.h"
#include "kit/Random.h"
#include "kit/State.h"
#include "replay/Playback.h"
#include "replay/Recorder.h"
#include "replay/ReplayFile.h"
#include "replay/ReplayScreens.h"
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

// The four-hit run from the menu, recorded as the shell records it; after a fresh start, or after
// whatever the game did before in this process.
Played PlayFourHits(bool fresh = true) {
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
        for (int r = 0; r < update % 3; ++r) {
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
