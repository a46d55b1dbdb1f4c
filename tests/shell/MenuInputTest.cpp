#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>

#include "GameRun.h"
#include "ScreenInput.h"
#include "save/SaveRecord.h"
#include "shell/MainMenu.h"
#include "shell/OptionsScreen.h"
#include "world/PauseMenu.h"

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
    YORV_MenuPos[0] = 2;
    for (const Step& step : steps) {
        if (step.press) Press(step.press);
        if (step.release) Release(step.release);
        EXPECT_EQ(Basic(), step.result) << "press " << step.press << " release " << step.release;
        EXPECT_EQ(YORV_MenuPos[2], step.highlight);
    }
    EXPECT_EQ(YORV_MenuPos[0], 1);  // back returns to the main page
    EXPECT_EQ(YORV_MenuPos[12], 3);
}

TEST_F(MenuInput, MainPageDoesNotWrapAndOpensOptions) {
    Press(kUp);
    MainPage();
    EXPECT_EQ(YORV_MenuPos[1], 0);
    Release(kUp);
    for (int i = 0; i < 2; ++i) {
        Press(kDown);
        MainPage();
        Release(kDown);
        MainPage();
    }
    ASSERT_EQ(YORV_MenuPos[1], 2);
    // A held back key does not keep the main page locked.
    Press(kEscape);
    MainPage();
    Press(kZ);
    MainPage();
    EXPECT_EQ(YORV_OptCred, 1);
    EXPECT_EQ(YORV_MenuPos[47], 128);
}

class OptionsInput : public MenuInput {
protected:
    void Update(int times = 1) {
        for (int i = 0; i < times; ++i) {
            Poll();
            Options();
        }
    }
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
    YORV_OptCred = 1;
    YORV_Set[kSetMusicVolume] = 7;
    Update();
    for (int i = 0; i < 3; ++i) Tap(kDown);
    ASSERT_EQ(YORV_MenuPos[49], 3);  // "Music"
    Tap(kZ);
    EXPECT_EQ(YORV_Set[kSetMusicVolume], 0);
    Tap(kZ);
    EXPECT_EQ(YORV_Set[kSetMusicVolume], 10);
    Tap(kRight);
    EXPECT_EQ(YORV_Set[kSetMusicVolume], 10);
    Tap(kLeft);
    EXPECT_EQ(YORV_Set[kSetMusicVolume], 9);
    Tap(kEscape);
    std::filesystem::current_path(previous);
    EXPECT_EQ(YORV_OptCred, 0);
    EXPECT_EQ(YORV_MenuPos[49], 3);  // leaving with back keeps the highlight
    YORV_Set[kSetMusicVolume] = 0;
    InstallRecord(rt::String::FromUtf8(testing_support::ReadFile(dir / ".tavrenstate")));
    EXPECT_EQ(YORV_Set[kSetMusicVolume], 9);
}

TEST_F(OptionsInput, SwitchRowTakesEffectInTheSameUpdate) {
    YORV_OptCred = 1;
    YORV_ScreenshotMode = 0;
    YORV_Set[kSetScreenshotMode] = 0;
    YORV_MenuPos[49] = 6;  // "Screenshot Mode [F2]"
    YORV_MenuPos[47] = YORV_MenuPos[48] = -400;  // scrolled so that the row is on screen
    Update();
    Press(kZ);
    Update();
    EXPECT_EQ(YORV_Set[kSetScreenshotMode], 1);
    EXPECT_EQ(YORV_ScreenshotMode, 1);
    YORV_ScreenshotMode = YORV_Set[kSetScreenshotMode] = 0;
}

class PauseInput : public MenuInput {
protected:
    void SetUp() override {
        MenuInput::SetUp();
        YORV_Paused = 1;
        YORV_EndofGame = 0;
        YORV_MenuPos[40] = 1;
    }
    void Update() {
        Poll();
        Pause_Menu();
    }
};

TEST_F(PauseInput, HighlightStopsAtTheEndsAndChoosesOptions) {
    Press(kUp);
    Update();
    EXPECT_EQ(YORV_MenuPos[40], 0);
    Release(kUp);
    Update();
    Press(kUp);  // already on quit: nothing moves
    Update();
    EXPECT_EQ(YORV_MenuPos[40], 0);
    Release(kUp);
    for (int i = 0; i < 3; ++i) {
        Press(kDown);
        Update();
        Release(kDown);
        Update();
    }
    EXPECT_EQ(YORV_MenuPos[40], 2);
    Press(kZ);
    Update();
    EXPECT_EQ(YORV_OptCred, 1);
    EXPECT_EQ(YORV_Paused, 1);  // options open over the paused run
    EXPECT_EQ(YORV_EndofGame, 0);
}

TEST_F(PauseInput, ColumnSlidesInAndTheToyServesTheBall) {
    YORV_MenuPos[41] = -64;
    paused.fill(0);
    for (int i = 0; i < 16; ++i) Update();
    EXPECT_EQ(YORV_MenuPos[41], 64);
    float speed = std::hypot(paused[3], paused[4]);
    EXPECT_GE(speed, 1.0f);
    EXPECT_LE(speed, 2.5f);
    YORV_MenuPos[42] = 600;  // idle for ten seconds
    for (int i = 0; i < 32; ++i) Update();
    EXPECT_EQ(YORV_MenuPos[41], -64);
}

TEST_F(PauseInput, PaddleSendsTheBallBackThroughTheCentre) {
    paused.fill(0);
    // The ball just under the paddle at the top of the circle, moving up.
    float cx = static_cast<float>(jscrw - 256), cy = static_cast<float>(jscrh) * 0.5f;
    paused[1] = cx + 3;
    paused[2] = cy - 196 + 6;
    paused[4] = -2;
    paused[5] = 3;
    paused[6] = -1;
    Update();
    EXPECT_EQ(paused[8], 1);  // one hit, however many paddle squares touch the ball
    EXPECT_NEAR(paused[3], 0, 1e-4);
    EXPECT_GT(paused[4], 1.4f);  // straight down, at 1.5 .. 3 units per update
    EXPECT_NEAR(paused[5], 3.1f, 1e-5);
    EXPECT_NEAR(paused[15], 0.9f, 1.0f);  // trail point 1 near the top of the circle
    EXPECT_EQ(paused[17], 20);
    Update();
    EXPECT_EQ(paused[8], 1);  // the cooldown keeps the ball from bouncing twice
}
