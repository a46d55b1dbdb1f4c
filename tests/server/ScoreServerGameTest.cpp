// The real game against the real score server: at start-up the game submits its player's best
// scores and fills its "Online" board from the answer, ranked among other identities; a run that
// sets a new best is uploaded, verified, and its score shown as verified.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <regex>

#include "GameRun.h"
#include "GameSubmission.h"
#include "RunScripts.h"
#include "ServerProcess.h"
#include "save/SaveRecord.h"
#include "kit/State.h"

using namespace servertest;
using testing_support::ReadFile;
using testing_support::RunGame;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// A record of the player "Tester" with no scores yet, written where the game reads it.
void WriteTesterRecord(const std::filesystem::path& folder, int bestEasy = 0, int bestEasyCount = 0) {
    yorv::SetGameNumber(514);
    yorv::player.settings.fill(0);
    yorv::player.scores.fill(0);
    yorv::player.scores[20] = bestEasy;
    yorv::player.scores[30] = bestEasyCount;
    const char* name = "Tester       ";
    for (int i = 0; i < 16; ++i) yorv::player.name[i] = i < 13 ? name[i] - 32 : 0;
    yorv::player.idA = 20240101;
    yorv::player.idB = 101010123;
    WriteFile(folder / ".tavrenstate", yorv::BuildRecord().ToUtf8());
}

}  // namespace

TEST(ScoreServerGameTest, TheGameFillsItsOnlineBoardFromTheServer) {
    TempDir dir;
    ServerProcess server(dir / "scores.sqlite", dir / "server.log");
    ASSERT_GT(server.Port(), 0) << ReadFile(dir / "server.log");
    for (auto [id, name, score] : {std::tuple{"20230505000000001", "Ann          ", 9000},
                                   std::tuple{"20230505000000002", "Bob          ", 1200}}) {
        std::string response = Exchange(server.Port(), GameRequest(GameScore(id, name, score)));
        ASSERT_EQ(StatusOf(response), 200) << response;
    }

    // A player named "Tester" with a best Easy score of 4321.
    WriteTesterRecord(dir.Path(), 4321, 9);

    // Enter on the menu opens the difficulty page, where the boards are; Up highlights Easy.
    std::string board = (dir / "board.png").string();
    WriteFile(dir / "script.txt",
              "100 key-down 13\n104 key-up 13\n130 key-down 38\n134 key-up 38\n170 screenshot " + board + "\n");
    testing_support::GameRun run =
        RunGame({"--fixed-clock", "--frames", "180", "--script", (dir / "script.txt").string(), "--score-server",
                 "127.0.0.1:" + std::to_string(server.Port())},
                dir.Path());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(std::filesystem::exists(board));
    EXPECT_EQ(server.Stop(), 0);
    std::string log = ReadFile(dir / "server.log");
    EXPECT_NE(log.find("\"GET //Scores.php\" 200 identity 20240101101010123"), std::string::npos) << log;

    // The game's submission is now ranked between the two others.
    ServerProcess again(dir / "scores.sqlite", dir / "again.log");
    std::string tables =
        BodyOf(Exchange(again.Port(), GameRequest(GameScore("20230505000000002", "Bob          ", 1))));
    EXPECT_TRUE(std::regex_search(
        tables, std::regex("^OnlineScores\\{1\\{Ann\\{9000\\{0\\{\\d+\\{Tester\\{4321\\{9\\{\\d+\\{Bob\\{1200\\{")))
        << tables;
}

TEST(ScoreServerGameTest, TheGameUploadsItsBestRunWhichTheServerVerifies) {
    TempDir dir;
    ServerProcess server(dir / "scores.sqlite", dir / "server.log", {"--require-verified"});
    ASSERT_GT(server.Port(), 0) << ReadFile(dir / "server.log");
    std::string forged = Exchange(server.Port(), GameRequest(GameScore("20230505000000001", "Forger       ", 90000)));
    ASSERT_EQ(StatusOf(forged), 200) << forged;

    WriteFile(dir / "coins.script", testing_support::CoinsScript());
    WriteTesterRecord(dir.Path());
    testing_support::GameRun run = RunGame({"--fixed-clock", "--start", "1", "--script", "coins.script", "--frames",
                                            "600", "--score-server", "127.0.0.1:" + std::to_string(server.Port())},
                                           dir.Path(), 120);
    ASSERT_EQ(run.status, 0) << run.output;

    // The score and then its run arrived; only the verified score holds a place.
    std::string log = ReadFile(dir / "server.log");
    EXPECT_NE(log.find("\"GET //Scores.php\" 200 identity 20240101101010123"), std::string::npos) << log;
    EXPECT_NE(
        log.find("\"POST /api/replays HTTP/1.0\" 200 replay 1 of 20240101101010123 difficulty 1: valid, best verified"),
        std::string::npos)
        << log;
    nlohmann::json table =
        nlohmann::json::parse(BodyOf(Exchange(server.Port(), "GET /api/scores?difficulty=1 HTTP/1.0\r\n\r\n")));
    ASSERT_EQ(table["entries"].size(), 1u) << table;
    EXPECT_EQ(table["entries"][0]["name"], "Tester");
    EXPECT_EQ(table["entries"][0]["score"], 100);
    EXPECT_EQ(table["entries"][0]["verified"], true);
    EXPECT_EQ(table["entries"][0]["replay"], 1);

    // The game signed its claim and its run with the key it made beside the record, which now
    // owns the identity: whoever else learns it can neither rename the player nor claim for them.
    std::filesystem::path key = dir / ".tavrenstate.key";
    ASSERT_TRUE(std::filesystem::exists(key));
    EXPECT_EQ(std::filesystem::status(key).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::string hijack =
        Exchange(server.Port(), GameRequest(GameScore("20240101101010123", "Hijacker     ", 999999, 9999)));
    EXPECT_EQ(StatusOf(hijack), 200) << hijack;
    std::string kept = ReadFile(dir / "replays" / "best-1.orvreplay");
    std::string stolen = Exchange(server.Port(), "POST /api/replays HTTP/1.0\r\nContent-Length: " +
                                                     std::to_string(kept.size()) + "\r\n\r\n" + kept);
    EXPECT_EQ(StatusOf(stolen), 403) << stolen;
    nlohmann::json after =
        nlohmann::json::parse(BodyOf(Exchange(server.Port(), "GET /api/scores?difficulty=1 HTTP/1.0\r\n\r\n")));
    ASSERT_EQ(after["entries"].size(), 1u) << after;
    EXPECT_EQ(after["entries"][0]["name"], "Tester");
    EXPECT_EQ(after["entries"][0]["score"], 100);
    nlohmann::json player = nlohmann::json::parse(
        BodyOf(Exchange(server.Port(), "GET /api/player/20240101101010123 HTTP/1.0\r\n\r\n")));
    EXPECT_EQ(player["name"], "Tester") << player;
}
