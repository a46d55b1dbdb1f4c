// The screens driven end to end: the real game under a private X display, fed a script of key
// presses, with its screenshots and its state file checked afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "GameRun.h"
#include "GameState.h"
#include "Picture.h"
#include "kit/State.h"
#include "save/SaveRecord.h"
#include "save/Scrambler.h"
#include "shell/NameEntry.h"

using namespace yorv;
using screens_test::Picture;
using testing_support::GameRun;
using testing_support::TempDir;

namespace {

constexpr int kUp = 38, kDown = 40, kEnter = 13, kEscape = 27, kZ = 90, kRight = 39;
// Loading ends at update 61 and the main page has settled by update 100.
constexpr int kMenuReady = 100;

class Script {
public:
    explicit Script(const TempDir& dir) : dir_(dir) {}
    // A press of two updates.
    Script& Key(int update, int code) {
        text_ << update << " key-down " << code << "\n" << update + 2 << " key-up " << code << "\n";
        return *this;
    }
    // A typed character, as the window delivers it apart from the key.
    Script& Char(int update, int codepoint) {
        text_ << update << " char " << codepoint << "\n";
        return *this;
    }
    Script& Shot(int update, const std::string& name) {
        text_ << update << " screenshot " << (dir_ / (name + ".png")).string() << "\n";
        return *this;
    }
    // Runs the game in the folder until update last. Score submissions go to a closed local port.
    GameRun Run(int last) {
        testing_support::WriteFile(dir_ / "script.txt", text_.str());
        return testing_support::RunGame({"--fixed-clock", "--frames", std::to_string(last), "--score-server",
                                         "127.0.0.1:1", "--script", (dir_ / "script.txt").string()},
                                        dir_.Path());
    }

private:
    const TempDir& dir_;
    std::ostringstream text_;
};

Picture Shot(const TempDir& dir, const std::string& name) { return Picture(dir / (name + ".png")); }

// Installs the state file of the folder into the game's tables.
void InstallState(const TempDir& dir) {
    SetGameNumber(514);
    testing_support::ResetState(player);
    InstallRecord(rt::String::FromUtf8(testing_support::ReadFile(dir / ".tavrenstate")));
}

bool Black(const Picture& picture, int x, int y, int w, int h) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            screens_test::Rgb p = picture.At(i, j);
            if (p.r + p.g + p.b != 0) return false;
        }
    return true;
}

}  // namespace

TEST(ScreensGameTest, QuitEndsAtOnceWithoutSaving) {
    TempDir dir;
    Script script(dir);
    for (int i = 0; i < 4; ++i) script.Key(kMenuReady + 4 * i, kDown);
    script.Key(kMenuReady + 20, kEnter).Shot(kMenuReady + 60, "after");
    GameRun run = script.Run(kMenuReady + 100);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(std::filesystem::exists(dir / "after.png"));  // ended before this update
    EXPECT_FALSE(std::filesystem::exists(dir / ".tavrenstate"));
}

// Each overlay opened from the main page and closed again gives back the very same menu picture.
struct OverlayCase {
    const char* name;
    int entry;  // main page entry that opens it
    int closeKey;
};

void PrintTo(const OverlayCase& overlay, std::ostream* out) { *out << overlay.name; }

class OverlayGameTest : public testing::TestWithParam<OverlayCase> {};

TEST_P(OverlayGameTest, ClosesBackToTheSameMenu) {
    const OverlayCase& overlay = GetParam();
    TempDir dir;
    Script script(dir);
    for (int i = 0; i < overlay.entry; ++i) script.Key(kMenuReady + 4 * i, kDown);
    script.Shot(kMenuReady + 20, "before").Key(kMenuReady + 24, kEnter).Shot(kMenuReady + 80, "open");
    script.Key(kMenuReady + 90, overlay.closeKey).Shot(kMenuReady + 260, "after");
    GameRun run = script.Run(kMenuReady + 262);
    ASSERT_EQ(run.status, 0) << run.output;
    Picture before = Shot(dir, "before"), open = Shot(dir, "open"), after = Shot(dir, "after");
    ASSERT_FALSE(before.Empty() || open.Empty() || after.Empty());
    EXPECT_FALSE(open == before);
    EXPECT_TRUE(after == before);
}

INSTANTIATE_TEST_SUITE_P(Overlays, OverlayGameTest,
                         testing::Values(OverlayCase{"Options", 2, kEscape}, OverlayCase{"Credits", 3, kZ},
                                         OverlayCase{"NameEntry", 1, kEscape}),
                         [](const testing::TestParamInfo<OverlayCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ScreensGameTest, SettingsAndNameSurviveARestart) {
    TempDir dir;
    {
        // Options: SFX one step up, music off, then back out with Escape.
        Script script(dir);
        script.Key(kMenuReady, kDown).Key(kMenuReady + 4, kDown).Key(kMenuReady + 8, kEnter);
        script.Key(kMenuReady + 30, kDown).Key(kMenuReady + 34, kDown).Key(kMenuReady + 38, kRight);
        script.Key(kMenuReady + 42, kDown).Key(kMenuReady + 46, kZ).Key(kMenuReady + 50, kEscape);
        ASSERT_EQ(script.Run(kMenuReady + 60).status, 0);
    }
    InstallState(dir);
    EXPECT_EQ(player.settings[kSetEffectVolume], 8);
    EXPECT_EQ(player.settings[kSetMusicVolume], 0);
    {
        // Name entry: N -> O, advance, blank the third cell, finish with Enter.
        Script script(dir);
        script.Key(kMenuReady, kDown).Key(kMenuReady + 4, kEnter);
        script.Key(kMenuReady + 20, kUp).Key(kMenuReady + 24, kZ).Key(kMenuReady + 28, kRight);
        script.Key(kMenuReady + 32, 88).Key(kMenuReady + 36, kEnter);
        ASSERT_EQ(script.Run(kMenuReady + 50).status, 0);
    }
    InstallState(dir);
    EXPECT_EQ(MyName().ToUtf8(), "Oa e         ");
    EXPECT_EQ(player.settings[kSetEffectVolume], 8);  // loaded at start and saved again with the name
    EXPECT_EQ(player.settings[kSetMusicVolume], 0);
}

TEST(ScreensGameTest, TypedNameIsSaved) {
    TempDir dir;
    Script script(dir);
    script.Key(kMenuReady, kDown).Key(kMenuReady + 4, kEnter);
    int update = kMenuReady + 20;
    for (char c : std::string("Ada Lovelace!X")) script.Char(update += 2, c);  // the 14th is refused
    // The Backspace key (also "back") erases the last cell instead of leaving; then a '?' and Enter.
    script.Key(update + 4, 8).Char(update + 8, '?').Key(update + 12, kEnter);
    ASSERT_EQ(script.Run(update + 30).status, 0);
    InstallState(dir);
    EXPECT_EQ(MyName().ToUtf8(), "Ada Lovelace?");
}

// Chooses a difficulty from the difficulty page (which opens on "Normal") and takes a screenshot
// of the run 36 updates later.
Picture RunOn(int downs, const char* name) {
    TempDir dir;
    Script script(dir);
    script.Key(kMenuReady, kEnter);
    for (int i = 0; i < downs; ++i) script.Key(kMenuReady + 30 + 4 * i, kDown);
    script.Key(kMenuReady + 40, kEnter).Shot(kMenuReady + 76, name);
    EXPECT_EQ(script.Run(kMenuReady + 78).status, 0);
    return Shot(dir, name);
}

TEST(ScreensGameTest, ChosenDifficultyDecidesTheRun) {
    Picture hard = RunOn(1, "hard"), hardAgain = RunOn(1, "hard"), normal = RunOn(0, "normal");
    ASSERT_FALSE(hard.Empty() || normal.Empty());
    EXPECT_TRUE(hard == hardAgain);
    EXPECT_FALSE(hard == normal);
}

TEST(ScreensGameTest, PauseMenuOpensOptionsAndQuitsTheRun) {
    TempDir dir;
    Script script(dir);
    script.Key(kMenuReady, kEnter).Key(kMenuReady + 30, kDown).Key(kMenuReady + 34, kEnter);
    script.Shot(kMenuReady + 60, "play").Key(kMenuReady + 70, kEscape).Shot(kMenuReady + 100, "paused");
    // Options from the pause menu; Escape there returns to the still paused run.
    script.Key(kMenuReady + 110, kDown).Key(kMenuReady + 114, kEnter).Shot(kMenuReady + 140, "options");
    script.Key(kMenuReady + 150, kEscape).Shot(kMenuReady + 170, "pausedAgain");
    // Quit the run: the end-of-run screen, then the menu records the run and saves.
    script.Key(kMenuReady + 180, kUp).Key(kMenuReady + 184, kUp).Key(kMenuReady + 188, kEnter);
    GameRun run = script.Run(kMenuReady + 320);
    ASSERT_EQ(run.status, 0) << run.output;
    Picture play = Shot(dir, "play"), paused = Shot(dir, "paused"), options = Shot(dir, "options"),
            pausedAgain = Shot(dir, "pausedAgain");
    ASSERT_FALSE(play.Empty() || paused.Empty() || options.Empty() || pausedAgain.Empty());
    // The paused run is drawn on black; the top-left corner holds nothing but the clear colour.
    EXPECT_FALSE(Black(play, 0, 0, 24, 24));
    EXPECT_TRUE(Black(paused, 0, 0, 24, 24));
    EXPECT_FALSE(options == paused);
    EXPECT_TRUE(Black(pausedAgain, 0, 0, 24, 24));
    InstallState(dir);
    EXPECT_EQ(player.settings[kSetPlays], 1);
}

TEST(ScreensGameTest, BoardShowsTheSavedBestScore) {
    TempDir scored, empty;
    SetGameNumber(514);
    testing_support::ResetState(player);
    SetDefaults();
    player.scores[40] = 98765;  // best score on Normal
    testing_support::WriteFile(scored / ".tavrenstate", BuildRecord().ToUtf8());
    for (const TempDir* dir : {&scored, &empty}) {
        Script script(*dir);
        script.Key(kMenuReady, kEnter).Shot(kMenuReady + 40, "board");
        ASSERT_EQ(script.Run(kMenuReady + 42).status, 0);
    }
    Picture withScore = Shot(scored, "board"), without = Shot(empty, "board");
    ASSERT_FALSE(withScore.Empty() || without.Empty());
    // The board's first row (centred near x 544, y 283 in a 640 x 480 window) shows the score;
    // its last row holds 0 in both.
    EXPECT_FALSE(withScore.SameBox(without, 500, 273, 85, 20));
    EXPECT_TRUE(withScore.SameBox(without, 500, 363, 85, 20));
}
