// The bytes the game writes and sends must never change by accident: players' save files and the
// score server both read them. The fixtures were written by the game itself: a record before and
// after the scripted four-hit run on Normal, and the score request it sends (at start-up and again
// after the run, the sixth play).
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "GameRun.h"
#include "LocalServer.h"
#include "RunScripts.h"
#include "kit/State.h"
#include "save/SaveRecord.h"
#include "save/ScoreExchange.h"
#include "save/Scrambler.h"

using namespace yorv;
using testing_support::ReadFile;

namespace {

std::string Fixture(const std::string& name) { return ReadFile(std::string(ORV_SAVE_FIXTURES) + "/" + name); }

// The Score value of a request line.
std::string ScoreParameter(const std::string& request) {
    size_t start = request.find("&Score=") + 7;
    return request.substr(start, request.find(' ', start) - start);
}

}  // namespace

TEST(SaveGoldenTest, RecordAndRequestTextsAreBuiltAsBefore) {
    SetGameNumber(514);
    SetKeyword(kScoreKeyword);
    flow.allowName = 1;
    std::string before = Fixture("before-run.tavrenstate");
    InstallRecord(rt::String::FromUtf8(before));
    EXPECT_EQ(BuildRecord().ToUtf8(), before);
    EXPECT_EQ(EscapeScoreText(Scramble(ScoreText(0))).ToUtf8(), ScoreParameter(Fixture("request.txt")));
}

TEST(SaveGoldenTest, ARunWritesAndSendsTheSameBytes) {
    std::mutex mutex;
    std::vector<std::string> requests;
    nettest::LocalServer server([&](nettest::Connection& c) {
        std::string request = c.ReadRequest();
        {
            std::lock_guard lock(mutex);
            requests.push_back(request);
        }
        c.Send("HTTP/1.0 200 OK\r\n\r\nOnlineScores{1{Someone{100{x{y");
    });
    testing_support::TempDir dir;
    testing_support::WriteFile(dir / ".tavrenstate", Fixture("before-run.tavrenstate"));
    testing_support::WriteFile(dir / "run.txt", testing_support::FourHitsScript());
    testing_support::GameRun run =
        testing_support::RunGame({"--fixed-clock", "--start", "2", "--script", (dir / "run.txt").string(), "--frames",
                                  "1200", "--score-server", "127.0.0.1:" + std::to_string(server.Port())},
                                 dir.Path(), 120);
    server.Stop();
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(ReadFile(dir / ".tavrenstate") == Fixture("after-run.tavrenstate"));
    std::string expected = Fixture("request.txt");
    EXPECT_EQ(requests, (std::vector<std::string>{expected, expected}));
}
