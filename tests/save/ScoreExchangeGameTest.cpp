// The real game exchanging scores with local servers: what it sends, and that no answer, a
// garbage answer or a server that never answers leaves the game running.
#include <gtest/gtest.h>

#include <regex>
#include <tuple>

#include "GameRun.h"
#include "GameState.h"
#include "LocalServer.h"
#include "RunScripts.h"
#include "kit/State.h"
#include "save/SaveRecord.h"
#include "save/Scrambler.h"

using namespace yorv;
using testing_support::ResetState;
using testing_support::RunGame;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// What the score server has to undo: the escape codes, then the scrambling.
std::string Unscramble(std::string text) {
    const std::string codes = "A&B\\C'D`E\"F/G>H#I^J{K}L<M|P%Q?R+S$T,U ";
    for (size_t i = 0; i < codes.size(); i += 2) {
        std::string code = std::string("*!") + codes[i] + "!*";
        for (size_t at; (at = text.find(code)) != std::string::npos;) text.replace(at, code.size(), 1, codes[i + 1]);
    }
    SetGameNumber(514);
    SetKeyword(kScoreKeyword);
    std::string plain;
    int sum = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        sum = (sum + scrambler.table[i % 64]) % 92;
        plain += static_cast<char>(((text[i] - 32 - sum) % 92 + 92) % 92 + 32);
    }
    return plain;
}

class ScoreExchangeGameTest : public testing::Test {
protected:
    // A state file whose player is named "Tester" with a best Easy score of 4321.
    void SetUp() override {
        SetGameNumber(514);
        ResetState(player);
        player.scores[20] = 4321;
        player.scores[30] = 9;
        const char* name = "Tester       ";
        for (int i = 0; i < 16; ++i) player.name[i] = i < 13 ? name[i] - 32 : 0;
        player.idA = 20240101;
        player.idB = 101010123;
        WriteFile(dir_ / ".tavrenstate", BuildRecord().ToUtf8());
    }

    testing_support::GameRun Play(int port, int frames = 90) {
        return RunGame({"--fixed-clock", "--frames", std::to_string(frames), "--score-server",
                        "127.0.0.1:" + std::to_string(port)},
                       dir_.Path());
    }

    TempDir dir_;
};

}  // namespace

TEST_F(ScoreExchangeGameTest, StartUpSubmitsIdentityNameAndBestScores) {
    nettest::LocalServer server([](nettest::Connection& c) {
        c.ReadRequest();
        c.Send("HTTP/1.0 200 OK\r\n\r\nOnlineScores{b{Someone{100{x{y");
    });
    testing_support::GameRun run = Play(server.Port());
    ASSERT_EQ(run.status, 0) << run.output;
    std::string request = server.LastRequest();
    std::smatch match;
    ASSERT_TRUE(std::regex_search(request, match, std::regex("^GET //Scores\\.php\\?Game=0514&Score=(\\S+) HTTP/1\\.0\r\n")))
        << request;
    EXPECT_EQ(Unscramble(match[1]), "20240101101010123{Tester       {0514{0001{0000{4321{9{0{0{0{0{YORV{");
    EXPECT_NE(request.find("\r\nHost: 127.0.0.1\r\n\r\n"), std::string::npos) << request;
    // The claim before it was signed with the key made beside the record.
    EXPECT_EQ(server.Accepted(), 2);
    EXPECT_TRUE(std::regex_match(testing_support::ReadFile(dir_ / ".tavrenstate.key"),
                                 std::regex("orvanel-key 1\n[0-9a-f]{64}\n")));
}

TEST_F(ScoreExchangeGameTest, BadServersNeverStopTheGame) {
    // A failed claim lets the classic request go (2 connections); one never answered holds the
    // server's only handler, so the classic request is not taken during the run.
    const std::tuple<const char*, nettest::LocalServer::Handler, int> servers[] = {
        {"closes at once", [](nettest::Connection&) {}, 2},
        {"answers garbage", [](nettest::Connection& c) { c.ReadRequest(); c.Send("\x01\x02 nonsense\r\n\r\n{{{"); }, 2},
        {"never answers", [](nettest::Connection& c) { c.ReadRequest(); c.WaitForStop(); }, 1},
    };
    for (const auto& [name, handler, accepted] : servers) {
        nettest::LocalServer server(handler);
        testing_support::GameRun run = Play(server.Port(), 120);
        EXPECT_EQ(run.status, 0) << name << "\n" << run.output;
        EXPECT_EQ(server.Accepted(), accepted) << name;
        server.Stop();
    }
    testing_support::GameRun refused = Play(nettest::UnusedPort(), 60);
    EXPECT_EQ(refused.status, 0) << refused.output;
}

TEST_F(ScoreExchangeGameTest, AFinishedRunSubmitsOnTheFirstPlay) {
    // Start-up sends once; the run that ends makes the play count 1 (1 mod 5 = 1) and sends again,
    // each time a claim and the classic request.
    nettest::LocalServer server([](nettest::Connection& c) {
        c.ReadRequest();
        c.Send("HTTP/1.0 200 OK\r\n\r\nOnlineScores");
    });
    WriteFile(dir_ / "run.txt", testing_support::FourHitsScript());
    testing_support::GameRun run =
        RunGame({"--fixed-clock", "--start", "2", "--script", (dir_ / "run.txt").string(), "--frames", "1200",
                 "--score-server", "127.0.0.1:" + std::to_string(server.Port())},
                dir_.Path(), 120);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(server.Accepted(), 4);
}
