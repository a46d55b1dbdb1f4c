// The real game against the real score server: at start-up the game submits its player's best
// scores and fills its "Online" board from the answer, ranked among other identities.
#include <gtest/gtest.h>

#include <regex>

#include "GameRun.h"
#include "GameSubmission.h"
#include "ServerProcess.h"
#include "save/SaveRecord.h"
#include "kit/State.h"

using namespace servertest;
using testing_support::ReadFile;
using testing_support::RunGame;
using testing_support::TempDir;
using testing_support::WriteFile;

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
    yorv::SetGameNumber(514);
    yorv::player.settings.fill(0);
    yorv::player.scores.fill(0);
    yorv::player.scores[20] = 4321;
    yorv::player.scores[30] = 9;
    const char* name = "Tester       ";
    for (int i = 0; i < 16; ++i) yorv::player.name[i] = i < 13 ? name[i] - 32 : 0;
    yorv::player.idA = 20240101;
    yorv::player.idB = 101010123;
    WriteFile(dir / ".tavrenstate", yorv::BuildRecord().ToUtf8());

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
