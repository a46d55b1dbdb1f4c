// The real game executable under the test's display: automation options, the ways to quit,
// screenshots and the full-screen switch.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "GameRun.h"

using testing_support::GameRun;
using testing_support::RunGame;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Each test gets a fresh temporary directory that serves as the game's working directory and holds
// its scripts and screenshots.
class GameProcessTest : public testing::Test {
protected:
    // Overwrites script.txt on every call; extra arguments follow the fixed-clock and script
    // options.
    GameRun RunScript(const std::string& script, std::vector<std::string> extra = {}) {
        WriteFile(dir_ / "script.txt", script);
        std::vector<std::string> args = {"--fixed-clock", "--script", (dir_ / "script.txt").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunGame(args, dir_.Path());
    }

    std::pair<int, int> PngSize(const std::string& name) {
        int width = 0, height = 0, components = 0;
        // stbi_info reads only the header; {0, 0} stands for a missing or unreadable image, so the
        // size check fails showing that value.
        if (!stbi_info((dir_ / name).c_str(), &width, &height, &components)) return {0, 0};
        return {width, height};
    }

    TempDir dir_;
};

// Captures standard output only and ignores the exit status; an unopened pipe yields an empty
// string.
std::string Command(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
    return out;
}

}  // namespace

TEST_F(GameProcessTest, EndsAfterTheGivenNumberOfUpdates) {
    GameRun run = RunGame({"--frames", "30"}, dir_.Path());
    EXPECT_EQ(run.status, 0) << run.output;
}

TEST_F(GameProcessTest, EveryWayToQuitEndsWithStatusZero) {
    const std::pair<const char*, const char*> scripts[] = {
        {"quit event", "20 quit\n"},
        {"close button", "20 close\n"},
        {"F4", "20 key-down 115\n"},
    };
    for (auto [name, script] : scripts) {
        // The frame limit ends the run even if the script's event is not acted on.
        GameRun run = RunScript(script, {"--frames", "600"});
        EXPECT_EQ(run.status, 0) << name << "\n" << run.output;
    }
}

TEST_F(GameProcessTest, BadCommandLinesStopBeforeAnyWindow) {
    // The second line holds the unknown event, hence the expected "bad.txt:2".
    WriteFile(dir_ / "bad.txt", "1 key-down 65\n7 jump 3\n");
    GameRun run = RunGame({"--script", (dir_ / "bad.txt").string()}, dir_.Path());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("bad.txt:2: unknown event 'jump'"), std::string::npos) << run.output;

    // Full screen is switched by key, not by option, so this option is refused.
    GameRun unknown = RunGame({"--fullscreen"}, dir_.Path());
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.output.find("unknown option '--fullscreen'"), std::string::npos);

    GameRun help = RunGame({"--help"}, dir_.Path());
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--script FILE"), std::string::npos);
}

TEST_F(GameProcessTest, ScreenshotsFollowTheFullScreenSwitch) {
    // The same key pressed and released twice switches to full screen and back, with a screenshot
    // after each switch.
    GameRun run = RunScript(
        "5 screenshot windowed.png\n"
        "10 key-down 122\n11 key-up 122\n20 screenshot full.png\n"
        "30 key-down 122\n31 key-up 122\n40 screenshot back.png\n41 quit\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(PngSize("windowed.png"), std::make_pair(640, 480));
    // Full screen takes the whole 1280 x 1024 test screen.
    EXPECT_EQ(PngSize("full.png"), std::make_pair(1280, 1024));
    EXPECT_EQ(PngSize("back.png"), std::make_pair(640, 480));
}

TEST_F(GameProcessTest, OpensOneCentredWindowTitledOrvanel) {
    testing_support::PrivateDisplay display;
    // The game runs on its own thread so the test can poll the display while the window exists.
    std::thread game([&] { RunGame({"--frames", "180"}, dir_.Path(), 60, &display); });
    // The window is created hidden at the origin and moved before it is shown: wait for its place.
    const std::string centred = "640x480+320+272";
    std::string info;
    // Polls every 100 ms for up to about ten seconds and stops as soon as the centred geometry
    // appears.
    for (int attempt = 0; attempt < 100 && info.find(centred) == std::string::npos; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        info = Command("DISPLAY=" + display.Name() + " xwininfo -root -tree | grep '\"Orvanel\"'");
    }
    // Joined before the check so the game thread never outlives the display and directory it uses.
    game.join();
    // On the 1280 x 1024 test screen the window sits at ((1280-640)/2, (1024-480)/2).
    EXPECT_NE(info.find(centred), std::string::npos) << info;
}

TEST_F(GameProcessTest, TheWindowShowsTheGamesIcon) {
    testing_support::PrivateDisplay display;
    std::thread game([&] { RunGame({"--frames", "180"}, dir_.Path(), 60, &display); });
    std::string icon;
    // Waits until the largest size appears, so the whole icon property has been set before it is
    // compared.
    for (int attempt = 0; attempt < 100 && icon.find("Icon (128 x 128)") == std::string::npos; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        icon = Command("DISPLAY=" + display.Name() + " xprop -name Orvanel _NET_WM_ICON 2>&1 | grep -o 'Icon (.*)'");
    }
    game.join();
    // Every size must be present, in this order, with no others.
    EXPECT_EQ(icon, "Icon (16 x 16)\nIcon (32 x 32)\nIcon (48 x 48)\nIcon (64 x 64)\nIcon (128 x 128)\n");
}

// No display and no Wayland: the player reads why in one line, and a script sees status 1.
TEST_F(GameProcessTest, WithoutADisplayItSaysSoInOneLineAndExitsOne) {
    std::string game = std::filesystem::absolute(testing_support::GameExecutable()).string();
    std::string dir = dir_.Path().string();
    // Removing both variables leaves no display to open; echo $? puts the exit status on the
    // captured output while the game's own streams go to files.
    std::string status = Command("cd " + dir + " && env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME=" + dir + " " +
                                 game + " --state " + dir + "/.tavrenstate --frames 5 >out.txt 2>err.txt; echo $?");
    EXPECT_EQ(status, "1\n");
    EXPECT_EQ(testing_support::ReadFile(dir_ / "out.txt"), "");
    EXPECT_EQ(testing_support::ReadFile(dir_ / "err.txt"),
              "orvanel: cannot open a window: no display (is DISPLAY set?)\n");
}

// Standard output holds only what a command asks for: diagnostics of a game that plays (a level
// made at the start of a run included) go to standard error.
TEST_F(GameProcessTest, StandardOutputHoldsOnlyWhatWasAskedFor) {
    testing_support::PrivateDisplay display;
    // An empty name would mean no private display is running, which would make the cases below
    // meaningless.
    ASSERT_FALSE(display.Name().empty());
    std::string game = std::filesystem::absolute(testing_support::GameExecutable()).string();
    std::string dir = dir_.Path().string();
    struct Case {
        const char* name;
        std::string args;
        std::string expectedStart;  // of the whole standard output; "" for none at all
    };
    const Case cases[] = {
        {"a run on Normal", "--fixed-clock --start 2 --frames 120", ""},
        {"the level dump", "--dump-level 3 4", "{\"difficulty\":3,\"level\":4,"},
    };
    for (const Case& c : cases) {
        // Standard error is discarded so only standard output is compared.
        std::string out = Command("cd " + dir + " && DISPLAY=" + display.Name() + " XDG_DATA_HOME=" + dir + " " + game +
                                  " --state " + dir + "/.tavrenstate " + c.args + " 2>/dev/null");
        if (c.expectedStart.empty()) {
            EXPECT_EQ(out, "") << c.name;
        } else {
            // rfind with position 0 is a starts-with test.
            EXPECT_EQ(out.rfind(c.expectedStart, 0), 0u) << c.name << ": " << out;
            // The only newline must be the last character, so the output is exactly one line.
            EXPECT_EQ(out.find('\n'), out.size() - 1) << c.name << ": one line, not " << out;
        }
    }
}
