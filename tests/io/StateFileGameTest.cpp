// The real game's record: where it lives whatever folder the game starts from, the copy of an
// earlier record, and records that cannot be read or written.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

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

// Reads a stored record from the fixtures folder that the build passes in as ORV_SAVE_FIXTURES.
std::string Fixture(const std::string& name) { return ReadFile(fs::path(ORV_SAVE_FIXTURES) / name); }

// The game chooses its record itself, with the player's data folder inside dir.
GameSetup PlayersOwn(const TempDir& dir) { return {{}, {"XDG_DATA_HOME=" + (dir / "data-home").string()}, false}; }

}  // namespace

TEST(StateFileGameTest, ARunStartedFromAnyFolderKeepsItsScoresInThePlayersDataFolder) {
    TempDir dir;
    // This is the path the game is expected to choose under XDG_DATA_HOME. It is seeded with
    // before-run before the run starts.
    fs::path record = dir / "data-home/orvanel/.tavrenstate";
    fs::create_directories(record.parent_path());
    WriteFile(record, Fixture("before-run.tavrenstate"));
    fs::create_directory(dir / "elsewhere");
    WriteFile(dir / "run.txt", testing_support::FourHitsScript());
    // This run starts at 2 and plays the four-hits script, with a score server address on port 1
    // of the local machine. The record it leaves must equal the after-run fixture byte for byte.
    GameRun run = RunGame({"--fixed-clock", "--start", "2", "--script", (dir / "run.txt").string(), "--frames",
                           "1200", "--score-server", "127.0.0.1:1"},
                          dir / "elsewhere", 120, nullptr, PlayersOwn(dir));
    ASSERT_EQ(run.status, 0) << run.output;
    // EXPECT_TRUE with == reports only true or false, so a failing comparison does not print the
    // whole record.
    EXPECT_TRUE(ReadFile(record) == Fixture("after-run.tavrenstate"));
    // Starting in "elsewhere" must not create a record in that working folder.
    EXPECT_FALSE(fs::exists(dir / "elsewhere/.tavrenstate"));
}

TEST(StateFileGameTest, AnEarlierRecordInTheStartFolderIsCopiedAndLeftAsItWas) {
    TempDir dir;
    const std::string earlier = Fixture("before-run.tavrenstate");
    // The start folder is dir itself, so ./.tavrenstate, as the game reports it, is this earlier
    // record.
    WriteFile(dir / ".tavrenstate", earlier);
    GameRun run = RunGame({"--fixed-clock", "--frames", "30"}, dir.Path(), 60, nullptr, PlayersOwn(dir));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(ReadFile(dir / "data-home/orvanel/.tavrenstate") == earlier);
    // The copy must match the earlier record, and the earlier record itself must be left
    // unchanged.
    EXPECT_TRUE(ReadFile(dir / ".tavrenstate") == earlier);
    // The message names the source by its relative path and the destination by its full path.
    EXPECT_NE(run.output.find("orvanel: copied the record ./.tavrenstate to " +
                              (dir / "data-home/orvanel/.tavrenstate").string() + "\n"),
              std::string::npos)
        << run.output;
}

TEST(StateFileGameTest, AFileInTheStartFolderThatIsNoRecordIsLeftAlone) {
    TempDir dir;
    // A record of a version this game does not know is no record of it either.
    const std::string foreign = "YORV_v1.0|" + Fixture("before-run.tavrenstate").substr(10);
    for (const std::string& junk : {std::string("not a record at all\n"), foreign}) {
        WriteFile(dir / ".tavrenstate", junk);
        GameRun run = RunGame({"--fixed-clock", "--frames", "30"}, dir.Path(), 60, nullptr, PlayersOwn(dir));
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("orvanel: leaving ./.tavrenstate alone: it is no record of this game\n"),
                  std::string::npos)
            << run.output;
        // Neither kind of junk may be copied.
        EXPECT_EQ(run.output.find("copied the record"), std::string::npos) << run.output;
        EXPECT_TRUE(ReadFile(dir / ".tavrenstate") == junk);
        fs::path players = dir / "data-home/orvanel/.tavrenstate";
        // The player's record either does not exist or, if the game created one, is not the junk.
        EXPECT_TRUE(!fs::exists(players) || ReadFile(players) != junk);
        // Removing data-home makes the next pass of the loop start without a player's record.
        fs::remove_all(dir / "data-home");
    }
}

TEST(StateFileGameTest, ARecordThatIsNoFileToReadIsReportedAndTheGameStarts) {
    TempDir dir;
    // mkfifo returns 0 on success. The FIFO stays in dir and is removed with it.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);  // opened for reading, it would wait for a writer
    fs::create_symlink("/dev/urandom", dir / "endless");  // read whole, it would never end
    for (const char* name : {"fifo", "endless"}) {
        std::string record = (dir / name).string();
        // --state names the record directly, so this run uses RunGame's default setup and no
        // player's data folder.
        GameRun run = RunGame({"--fixed-clock", "--frames", "30", "--state", record}, dir.Path());
        EXPECT_EQ(run.status, 0) << run.output;
        // Only the start of the message is checked, up to the closing parenthesis.
        EXPECT_NE(run.output.find("orvanel: ignoring " + record + " (not a regular file)"), std::string::npos)
            << run.output;
    }
}

TEST(StateFileGameTest, AFailedSaveIsReportedAndTheGameGoesOn) {
    TempDir dir;
    // plain is an empty regular file, so plain/.tavrenstate lies under a file and cannot be
    // created there.
    WriteFile(dir / "plain", "");
    WriteFile(dir / "script.txt", testing_support::SaveFromOptionsScript());
    std::string record = (dir / "plain/.tavrenstate").string();
    GameRun run = RunGame({"--fixed-clock", "--frames", "160", "--script", (dir / "script.txt").string(), "--state",
                           record},
                          dir.Path());
    EXPECT_EQ(run.status, 0) << run.output;
    // Only the prefix is checked, because the reason that follows ": " comes from the system.
    EXPECT_NE(run.output.find("orvanel: cannot save " + record + ": "), std::string::npos) << run.output;
}
