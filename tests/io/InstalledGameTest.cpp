// The game as `cmake --install` lays it out, started from another folder, and the game without
// its data or with a damaged data file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GameRun.h"
#include "RunScripts.h"

namespace fs = std::filesystem;
using testing_support::GameRun;
using testing_support::GameSetup;
using testing_support::ReadFile;
using testing_support::RunGame;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// The built game copied into folder, with the data folder beside it when withData.
fs::path CopyGame(const fs::path& folder, bool withData) {
    // create_directories also makes any missing parents. copy_file with default options fails if
    // the target already exists, so each call needs a folder that holds no game yet.
    fs::create_directories(folder);
    fs::copy_file(testing_support::GameExecutable(), folder / "orvanel");
    // The whole data folder beside the built executable is copied recursively, so the copy finds
    // it as bin/data, next to itself.
    if (withData)
        fs::copy(testing_support::GameExecutable().parent_path() / "data", folder / "data", fs::copy_options::recursive);
    return folder / "orvanel";
}

}  // namespace

TEST(InstalledGameTest, TheInstalledGameFindsItsDataAndSavesInThePlayersDataFolder) {
    TempDir dir;
    // The install runs through the shell with its output sent to a log. The log is shown only when
    // the command returns a non-zero status.
    std::string install = std::string(ORV_CMAKE_COMMAND) + " --install " + ORV_BUILD_DIR + " --prefix " +
                          (dir / "prefix").string() + " > " + (dir / "install.log").string() + " 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << ReadFile(dir / "install.log");
    fs::path game = dir / "prefix/bin/orvanel";
    ASSERT_TRUE(fs::exists(game));
    // Installed elsewhere than the build was configured for: only the tree's own layout leads to the data.
    ASSERT_NE((dir / "prefix/share/orvanel").string(), ORV_INSTALLED_DATA);

    fs::create_directory(dir / "elsewhere");
    WriteFile(dir / "script.txt", testing_support::SaveFromOptionsScript());
    // XDG_DATA_HOME points into the temporary folder, so the record the run saves is expected
    // under data-home/orvanel and nowhere else on the machine.
    GameSetup installed{game, {"XDG_DATA_HOME=" + (dir / "data-home").string()}, false};
    // The working folder "elsewhere" holds no data. The run loads without "cannot load" only if
    // the game finds its data through the install tree it was started from.
    GameRun run = RunGame({"--fixed-clock", "--frames", "160", "--script", (dir / "script.txt").string()},
                          dir / "elsewhere", 60, nullptr, installed);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("cannot load"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::is_regular_file(dir / "data-home/orvanel/.tavrenstate"));
    // The record must not land in the folder the game was started from.
    EXPECT_FALSE(fs::exists(dir / "elsewhere/.tavrenstate"));

    GameRun version = RunGame({"--version"}, dir / "elsewhere", 60, nullptr, installed);
    EXPECT_EQ(version.status, 0);
    // ORV_VERSION is a string literal, so it joins the expected text at compile time.
    EXPECT_EQ(version.output, "orvanel " ORV_VERSION "\n");
}

TEST(InstalledGameTest, WithoutItsDataTheGameNamesWhereItLookedAndFails) {
    // If data exists at the configured install path, the game would find it there as its last
    // place to look and would not fail, so the test cannot run.
    if (fs::exists(ORV_INSTALLED_DATA)) GTEST_SKIP() << "the game is installed on this machine";
    TempDir dir;
    fs::path game = CopyGame(dir / "bin", false);
    GameRun run = RunGame({"--frames", "30"}, dir.Path(), 60, nullptr, {game, {}, true});
    EXPECT_EQ(run.status, 1);
    std::string bin = (dir / "bin").string();
    // The message lists three places in this order: data beside the executable, share/orvanel one
    // level above it, then the configured install path.
    EXPECT_EQ(run.output, "orvanel: the data folder is missing; looked in " + bin + "/data, " + bin +
                              "/../share/orvanel, " ORV_INSTALLED_DATA "\n");
}

TEST(InstalledGameTest, EachUnreadableDataFileIsNamedInOneLine) {
    TempDir dir;
    fs::path game = CopyGame(dir / "bin", true);
    std::vector<fs::path> damaged = {dir / "bin/data/common/YORVLogo.png", dir / "bin/data/514/sfx/007.wav"};
    // Each file is cut down to its first 300 bytes, so it is still present but no longer whole.
    for (const fs::path& file : damaged) WriteFile(file, ReadFile(file).substr(0, 300));
    GameRun run = RunGame({"--fixed-clock", "--frames", "90"}, dir.Path(), 60, nullptr, {game, {}, true});
    // Damaged files are reported, but the run still ends with status 0.
    EXPECT_EQ(run.status, 0) << run.output;
    for (const fs::path& file : damaged) {
        std::string line = "orvanel: cannot load " + file.string() + ": ";
        size_t at = run.output.find(line);
        ASSERT_NE(at, std::string::npos) << run.output;
        // Searching again from one past the first match checks that each file is named exactly
        // once.
        EXPECT_EQ(run.output.find(line, at + 1), std::string::npos) << run.output;
    }
}
