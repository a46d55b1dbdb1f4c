#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>

#include "GameRun.h"
#include "ScreenInput.h"
#include "save/SaveRecord.h"
#include "shell/MainMenu.h"
#include "shell/MyGame.h"
#include "world/OptionsScreen.h"
#include "world/PauseMenu.h"
#include "world/World.h"

using namespace yorv;

namespace {

const std::array<rt::String, 3> kDifficulties{"Easy", "Normal", "Hard"};

class MenuInput : public screens_test::ScreenInput {
protected:
    int Basic() {
        Poll();
        return Menu_Basic(kDifficulties);
    }
    void MainPage() {
        Poll();
        Menu_A_Plus();
    }
};

}  // namespace

TEST_F(MenuInput, DifficultyListWrapsAndActsOncePerPress) {
    struct Step {
        int press, release;  // key codes, 0 for none
        int result, highlight;
    };
    const Step steps[] = {
        {0, 0, -1, 0},      {kUp, 0, -1, 2},    // up on "Easy" wraps to "Hard"
        {0, 0, -1, 2},      {0, kUp, -1, 2},    // held: nothing until released
        {kDown, 0, -1, 0},  {0, kDown, -1, 0},  // down on "Hard" wraps to "Easy"
        {kDown, 0, -1, 1},  {0, kDown, -1, 1},
        {kZ, 0, 2, 1},      {0, 0, -1, 1},      // button 1 chooses "Normal" once
        {0, kZ, -1, 1},     {kEscape, 0, -1, 1},
    };
    flow.menuPos[kMenuPage] = 2;
    for (const Step& step : steps) {
        if (step.press) Press(step.press);
        if (step.release) Release(step.release);
        EXPECT_EQ(Basic(), step.result) << "press " << step.press << " release " << step.release;
        EXPECT_EQ(flow.menuPos[kMenuListHighlight], step.highlight);
    }
    EXPECT_EQ(flow.menuPos[kMenuPage], 1);  // back returns to the main page
    EXPECT_EQ(flow.menuPos[kMenuListLength], 3);
}

TEST_F(MenuInput, MainPageDoesNotWrapAndOpensOptions) {
    Press(kUp);
    MainPage();
    EXPECT_EQ(flow.menuPos[kMenuMainHighlight], 0);
    Release(kUp);
    for (int i = 0; i < 2; ++i) {
        Press(kDown);
        MainPage();
        Release(kDown);
        MainPage();
    }
    ASSERT_EQ(flow.menuPos[kMenuMainHighlight], 2);
    // A held back key does not keep the main page locked.
    Press(kEscape);
    MainPage();
    Press(kZ);
    MainPage();
    EXPECT_EQ(flow.overlay, Overlay::Options);
    EXPECT_EQ(flow.menuPos[kOptionsTarget], 128);
}

class OptionsInput : public MenuInput {
protected:
    // The overlay as the application object runs it, which saves when the screen closes.
    void Update(int times = 1) {
        for (int i = 0; i < times; ++i) {
            Poll();
            game_.Overlays();
        }
    }
    MyGame game_;
    void Tap(int key) {
        Press(key);
        Update();
        Release(key);
        Update();
    }
};

TEST_F(OptionsInput, VolumeRowJumpsClampsAndIsSavedOnLeaving) {
    testing_support::TempDir dir;
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    flow.overlay = Overlay::Options;
    player.settings[kSetMusicVolume] = 7;
    Update();
    for (int i = 0; i < 3; ++i) Tap(kDown);
    ASSERT_EQ(flow.menuPos[kOptionsHighlight], 3);  // "Music"
    Tap(kZ);
    EXPECT_EQ(player.settings[kSetMusicVolume], 0);
    Tap(kZ);
    EXPECT_EQ(player.settings[kSetMusicVolume], 10);
    Tap(kRight);
    EXPECT_EQ(player.settings[kSetMusicVolume], 10);
    Tap(kLeft);
    EXPECT_EQ(player.settings[kSetMusicVolume], 9);
    Tap(kEscape);
    std::filesystem::current_path(previous);
    EXPECT_EQ(flow.overlay, Overlay::None);
    EXPECT_EQ(flow.menuPos[kOptionsHighlight], 3);  // leaving with back keeps the highlight
    player.settings[kSetMusicVolume] = 0;
    InstallRecord(rt::String::FromUtf8(testing_support::ReadFile(dir / ".tavrenstate")));
    EXPECT_EQ(player.settings[kSetMusicVolume], 9);
}

TEST_F(OptionsInput, SwitchRowTakesEffectInTheSameUpdate) {
    flow.overlay = Overlay::Options;
    flow.screenshotMode = 0;
    player.settings[kSetScreenshotMode] = 0;
    flow.menuPos[kOptionsHighlight] = 6;  // "Screenshot Mode [F2]"
    flow.menuPos[kOptionsTarget] = flow.menuPos[kOptionsPosition] = -400;  // scrolled so that the row is on screen
    Update();
    Press(kZ);
    Update();
    EXPECT_EQ(player.settings[kSetScreenshotMode], 1);
    EXPECT_EQ(flow.screenshotMode, 1);
    flow.screenshotMode = player.settings[kSetScreenshotMode] = 0;
}

class PauseInput : public MenuInput {
protected:
    void SetUp() override {
        MenuInput::SetUp();
        run.paused = 1;
        run.endofGame = 0;
        flow.menuPos[kPauseHighlight] = 1;
    }
    void Update() {
        Poll();
        Pause_Menu();
    }
};

TEST_F(PauseInput, HighlightStopsAtTheEndsAndChoosesOptions) {
    Press(kUp);
    Update();
    EXPECT_EQ(flow.menuPos[kPauseHighlight], 0);
    Release(kUp);
    Update();
    Press(kUp);  // already on quit: nothing moves
    Update();
    EXPECT_EQ(flow.menuPos[kPauseHighlight], 0);
    Release(kUp);
    for (int i = 0; i < 3; ++i) {
        Press(kDown);
        Update();
        Release(kDown);
        Update();
    }
    EXPECT_EQ(flow.menuPos[kPauseHighlight], 2);
    Press(kZ);
    Update();
    EXPECT_EQ(flow.overlay, Overlay::Options);
    EXPECT_EQ(run.paused, 1);  // options open over the paused run
    EXPECT_EQ(run.endofGame, 0);
}

// Options chosen in the pause menu open where the list was last left, which may show the
// highlighted row only in part or not at all (the name entry shares the list's target): the list
// then scrolls the row into view although the choosing press locked every control.
TEST_F(PauseInput, OptionsBringTheirHighlightedRowIntoView) {
    struct Case {
        int target, highlight;
    };
    for (Case c : {Case{0, 0}, Case{128, 7}, Case{-800, 0}}) {
        flow.overlay = Overlay::None;
        controls.kdis.fill(0);
        flow.menuPos[kOptionsTarget] = flow.menuPos[kOptionsPosition] = c.target;
        flow.menuPos[kOptionsHighlight] = c.highlight;
        flow.menuPos[kPauseHighlight] = 2;
        Press(kZ);
        Update();
        Release(kZ);
        ASSERT_EQ(flow.overlay, Overlay::Options);
        for (int i = 0; i < 60; ++i) {
            Poll();
            Options();
        }
        int y = flow.menuPos[kOptionsPosition] + 116 * c.highlight;
        EXPECT_GE(y, 64) << c.target;
        EXPECT_LT(y, view.jscrh - 63) << c.target;
    }
}

TEST_F(PauseInput, ColumnSlidesInAndTheToyServesTheBall) {
    flow.menuPos[kPauseColumnX] = -64;
    testing_support::ResetState(pauseMenu);
    for (int i = 0; i < 16; ++i) Update();
    EXPECT_EQ(flow.menuPos[kPauseColumnX], 64);
    float speed = std::hypot(pauseMenu.paused[3], pauseMenu.paused[4]);
    EXPECT_GE(speed, 1.0f);
    EXPECT_LE(speed, 2.5f);
    flow.menuPos[kPauseIdle] = 600;  // idle for ten seconds
    for (int i = 0; i < 32; ++i) Update();
    EXPECT_EQ(flow.menuPos[kPauseColumnX], -64);
}

TEST_F(PauseInput, PaddleSendsTheBallBackThroughTheCentre) {
    testing_support::ResetState(pauseMenu);
    // The ball just under the paddle at the top of the circle, moving up.
    float cx = static_cast<float>(view.jscrw - 256), cy = static_cast<float>(view.jscrh) * 0.5f;
    pauseMenu.paused[1] = cx + 3;
    pauseMenu.paused[2] = cy - 196 + 6;
    pauseMenu.paused[4] = -2;
    pauseMenu.paused[5] = 3;
    pauseMenu.paused[6] = -1;
    Update();
    EXPECT_EQ(pauseMenu.paused[8], 1);  // one hit, however many paddle squares touch the ball
    EXPECT_NEAR(pauseMenu.paused[3], 0, 1e-4);
    EXPECT_GT(pauseMenu.paused[4], 1.4f);  // straight down, at 1.5 .. 3 units per update
    EXPECT_NEAR(pauseMenu.paused[5], 3.1f, 1e-5);
    EXPECT_NEAR(pauseMenu.paused[15], 0.9f, 1.0f);  // trail point 1 near the top of the circle
    EXPECT_EQ(pauseMenu.paused[17], 20);
    Update();
    EXPECT_EQ(pauseMenu.paused[8], 1);  // the cooldown keeps the ball from bouncing twice
}
