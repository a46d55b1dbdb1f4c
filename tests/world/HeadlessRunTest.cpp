// A whole run with the simulation alone: the scripted key presses of the end-to-end run go into a
// real input device, the game's own update runs them, and drawing and sound go to the null sinks.
// This test links the world library and nothing of the window, OpenGL or OpenAL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameState.h"
#include "RunScripts.h"
#include "input/InputDevice.h"
#include "kit/Controls.h"
#include "kit/Draw.h"
#include "kit/Ports.h"
#include "kit/State.h"
#include "world/RunFlow.h"
#include "world/Update.h"
#include "world/World.h"

using namespace yorv;
using namespace testing_support;


TEST(HeadlessRunTest, FourHitsEndTheRunAndItsScoreIsEntered) {
    input::InputDevice device;
    testing_support::ManualClock clock;
    InstallPorts({.clock = &clock, .input = &device});
    ResetState(flow);
    ResetState(player);
    ResetState(view);
    ResetState(controls);
    ResetState(drawList);
    SetDefaults();
    RequestRun(2);
    NoScreens screens;
    std::vector<ScriptedKey> events = ScriptKeys(FourHitsScript());
    size_t next = 0;
    int left = 0;  // the update at which the run was left for the menu
    for (int update = 1; update <= 1200 - kLoadingUpdates && left == 0; ++update) {
        for (; next < events.size() && events[next].update == update; ++next)
            device.KeyEvent(events[next].down ? input::event::KeyDown : input::event::KeyUp, events[next].code);
        clock.now = update * 1000 / 60;
        UpdateGame(screens);
        device.EndUpdate();
        RenderWorld(640, 480, run.paused == 1);
        if (flow.mode == GameMode::LeavingRun) {
            left = update;
            EXPECT_EQ(run.endReason, kEndGameOver);
            EXPECT_EQ(Hero(kPlrLives), -1);
            EXPECT_EQ(run.endofGame, 90);
        }
    }
    ASSERT_GT(left, 0) << "the run never ended";
    EXPECT_EQ(next, events.size());  // every hit was scripted before the end
    UpdateGame(screens);
    EXPECT_EQ(flow.mode, GameMode::Menu);
    EXPECT_EQ(flow.lastPlay, 2);
    EXPECT_EQ(player.settings[kSetPlays], 1);
    EXPECT_EQ(player.scores[2 * 20 + 5], static_cast<int>(Hero(kPlrScore)));
    InstallPorts({});
}
