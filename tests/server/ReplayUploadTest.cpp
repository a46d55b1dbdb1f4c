// Uploaded replays against the real server, with a run the real game recorded: a valid run marks
// its score verified whichever arrives first and downloads as it came but for its identity; with --require-verified a
// forged score holds no place; tampered, foreign and unreadable files verify nothing; uploads
// still arriving take bounded memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <vector>

#include "Clients.h"
#include "GameRun.h"
#include "GameSubmission.h"
#include "RecordedRun.h"
#include "ServerProcess.h"
#include "Sqlite.h"
#include "replay/ReplayFile.h"

using namespace servertest;
using nlohmann::json;
using testing_support::ReadFile;

namespace {

const std::string kForger = "20240101000000999";

class ReplayUploadTest : public testing::Test {
protected:
    void SetUp() override {
        const RecordedRun& run = TheRecordedRun();
        ASSERT_EQ(run.error, "");
        ASSERT_GT(run.score, 0);
    }

    static const RecordedRun& Run() { return TheRecordedRun(); }

    // The game's score submission; the answer's body.
    static std::string Submit(int port, const std::string& identity, int easy) {
        std::string response = Exchange(port, GameRequest(GameScore(identity, "Runner       ", easy)));
        EXPECT_EQ(StatusOf(response), 200) << response;
        return BodyOf(response);
    }

    static int SubmitStatus(int port) {
        return StatusOf(Exchange(port, GameRequest(GameScore(kForger, "Runner       ", 1))));
    }

    static json Get(int port, const std::string& path) {
        std::string response = Exchange(port, "GET " + path + " HTTP/1.0\r\n\r\n");
        return json::parse(BodyOf(response), nullptr, false);
    }

    // The upload's status and its verdict.
    static std::pair<int, json> Upload(int port, const std::string& bytes) {
        std::string response = UploadRun(port, bytes);
        return {StatusOf(response), json::parse(BodyOf(response), nullptr, false)};
    }

    static replay::Recording Decoded() {
        const std::string& bytes = Run().bytes;
        return *replay::Decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())).recording;
    }

    static std::string Encoded(const replay::Recording& recording) {
        std::vector<std::uint8_t> bytes = replay::Encode(recording);
        return {bytes.begin(), bytes.end()};
    }

    std::unique_ptr<ServerProcess> Start(const std::string& name, const std::vector<std::string>& extra = {}) {
        auto server = std::make_unique<ServerProcess>(dir_ / (name + ".sqlite"), dir_ / (name + ".log"), extra);
        EXPECT_GT(server->Port(), 0) << ReadFile(dir_ / (name + ".log"));
        return server;
    }

    testing_support::TempDir dir_;
};

}  // namespace

TEST_F(ReplayUploadTest, AValidRunVerifiesItsScoreWhicheverComesFirstAndDownloadsAsItCame) {
    for (bool scoreFirst : {true, false}) {
        SCOPED_TRACE(scoreFirst ? "score, then run" : "run, then score");
        std::unique_ptr<ServerProcess> server = Start(scoreFirst ? "score-first" : "run-first");
        int port = server->Port();
        if (scoreFirst) Submit(port, Run().identity, Run().score);
        auto [status, verdict] = Upload(port, Run().bytes);
        ASSERT_EQ(status, 200) << verdict;
        EXPECT_EQ(verdict["valid"], true);
        EXPECT_EQ(verdict["difficulty"], 1);
        EXPECT_EQ(verdict["score"], Run().score);
        EXPECT_EQ(verdict["reason"], "");
        EXPECT_EQ(verdict["verified"], scoreFirst);
        if (!scoreFirst) Submit(port, Run().identity, Run().score);

        json table = Get(port, "/api/scores?difficulty=1");
        ASSERT_EQ(table["entries"].size(), 1u) << table;
        EXPECT_EQ(table["entries"][0]["verified"], true);
        EXPECT_EQ(table["entries"][0]["replay"], verdict["replay"]);
        EXPECT_EQ(Get(port, "/api/player/" + Run().identity)["bests"][0]["verified"], true);

        std::string download = Exchange(port, "GET /api/replays/" + verdict["replay"].dump() + " HTTP/1.0\r\n\r\n");
        EXPECT_EQ(StatusOf(download), 200);
        EXPECT_EQ(BodyOf(download), WithoutIdentity(Run().bytes)) << "the run as it came, naming no player";
        EXPECT_NE(download.find("\r\nContent-Type: application/octet-stream\r\n"), std::string::npos) << download;
        EXPECT_NE(download.find("\r\nContent-Disposition: attachment; filename=\"Enter_Name-easy.orvreplay\"\r\n"),
                  std::string::npos)
            << download.substr(0, 400);

        // A higher claim without its run is not verified.
        Submit(port, Run().identity, Run().score + 1000);
        table = Get(port, "/api/scores?difficulty=1");
        EXPECT_EQ(table["entries"][0]["verified"], false) << table;
        EXPECT_FALSE(table["entries"][0].contains("replay"));
    }
}

TEST_F(ReplayUploadTest, WithRequireVerifiedAForgedScoreHoldsNoPlace) {
    std::unique_ptr<ServerProcess> server = Start("verified", {"--require-verified"});
    int port = server->Port();
    std::string answer = Submit(port, kForger, 999999);
    EXPECT_EQ(answer.find("999999"), std::string::npos) << answer;
    EXPECT_TRUE(answer.starts_with("OnlineScores{1{{{{{")) << answer;
    Submit(port, Run().identity, Run().score);
    ASSERT_EQ(Upload(port, Run().bytes).first, 200);
    // The verified run holds the first place in the game's table and the JSON; the forged claim
    // holds none, not even when its player asks for it.
    answer = Submit(port, kForger, 999999);
    EXPECT_TRUE(answer.starts_with("OnlineScores{1{Runner{" + std::to_string(Run().score) + "{")) << answer;
    EXPECT_EQ(answer.find("999999"), std::string::npos) << answer;
    json table = Get(port, "/api/scores?difficulty=1");
    EXPECT_EQ(table["players"], 1);
    ASSERT_EQ(table["entries"].size(), 1u) << table;
    EXPECT_EQ(table["entries"][0]["score"], Run().score);
    EXPECT_EQ(Get(port, "/api/player/" + kForger)["bests"], json::array());
    // A higher claim by the verified player leaves its verified score in place.
    Submit(port, Run().identity, Run().score + 5000);
    EXPECT_EQ(Get(port, "/api/scores?difficulty=1")["entries"][0]["score"], Run().score);
}

TEST_F(ReplayUploadTest, TamperedForeignAndUnreadableRunsVerifyNothing) {
    std::unique_ptr<ServerProcess> server = Start("tampered");
    int port = server->Port();
    Submit(port, Run().identity, Run().score);

    replay::Recording claim = Decoded();
    claim.header.score += 1000;
    replay::Recording steered = Decoded();
    for (replay::InputEvent& event : steered.events)
        if (event.kind == replay::InputKind::Key && event.data == 39) event.data = 40;  // right becomes down
    replay::Recording foreign = Decoded();
    foreign.header.gameVersion = "0.9.0";
    std::string flipped = Run().bytes;
    flipped[flipped.size() / 2] ^= 0x20;
    const struct {
        const char* title;
        std::string bytes;
        int status;
        const char* reason;  // a part of it
    } cases[] = {
        {"a score the run does not reach", Encoded(claim), 200, "not the"},
        {"other input", Encoded(steered), 200, ""},
        {"another game version", Encoded(foreign), 200, "0.9.0"},
        {"a flipped byte", flipped, 400, ""},
        {"no replay at all", "GET / HTTP/1.0\r\n\r\n", 400, "not a replay"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto [status, verdict] = Upload(port, c.bytes);
        EXPECT_EQ(status, c.status) << verdict;
        EXPECT_EQ(verdict["valid"], false);
        EXPECT_EQ(verdict["verified"], false);
        EXPECT_NE(verdict["reason"], "");
        EXPECT_NE(verdict["reason"].get<std::string>().find(c.reason), std::string::npos) << verdict;
        EXPECT_EQ(verdict.contains("replay"), c.status == 200) << "stored only when read";
    }
    EXPECT_EQ(Get(port, "/api/scores?difficulty=1")["entries"][0]["verified"], false);

    scoreserver::SqliteDatabase db((dir_ / "tampered.sqlite").string());
    scoreserver::SqliteStatement stored =
        db.Prepare("SELECT verdict, identity, length(bytes) FROM replays ORDER BY id");
    std::vector<std::string> verdicts;
    while (stored.Step()) {
        verdicts.push_back(stored.Text(0));
        EXPECT_EQ(stored.Text(1), Run().identity);
        EXPECT_GT(stored.Integer(2), 0);
    }
    EXPECT_EQ(verdicts, (std::vector<std::string>{"invalid", "invalid", "other-version"}));

    std::string metrics = BodyOf(Exchange(port, "GET /metrics HTTP/1.0\r\n\r\n"));
    for (const char* line : {"orvanel_verifications_total{verdict=\"invalid\"} 2\n",
                             "orvanel_verifications_total{verdict=\"other_version\"} 1\n",
                             "orvanel_verifications_total{verdict=\"unreadable\"} 2\n",
                             "orvanel_verifications_total{verdict=\"valid\"} 0\n"})
        EXPECT_NE(metrics.find(line), std::string::npos) << line << metrics;
}

TEST_F(ReplayUploadTest, UploadsWithoutALengthOrPastTheCapAreRefused) {
    std::unique_ptr<ServerProcess> server = Start("refused");
    const std::pair<std::string, int> requests[] = {
        {"POST /api/replays HTTP/1.0\r\n\r\n" + Run().bytes, 411},
        {"POST /api/replays HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n", 411},
        {"POST /api/replays HTTP/1.0\r\nContent-Length: 4194305\r\n\r\n", 413},
        {"POST /api/replays HTTP/1.0\r\nContent-Length: -1\r\n\r\n", 400},
        {"GET /api/replays HTTP/1.0\r\n\r\n", 405},
        {"POST /Scores.php HTTP/1.0\r\nContent-Length: 2\r\n\r\nhi", 405},
        {"GET /api/replays/1 HTTP/1.0\r\n\r\n", 404},
        {"GET /api/replays/x1 HTTP/1.0\r\n\r\n", 400},
    };
    for (const auto& [request, status] : requests)
        EXPECT_EQ(StatusOf(Exchange(server->Port(), request)), status) << request.substr(0, 60);
    // A client announcing its body waits for the go-ahead, and gets its verdict.
    Client client(server->Port());
    ASSERT_TRUE(client.Connected());
    client.Send("POST /api/replays HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: " +
                std::to_string(Run().bytes.size()) + "\r\n\r\n");
    EXPECT_EQ(client.ReadSome(), "HTTP/1.1 100 Continue\r\n\r\n");
    client.Send(Run().bytes);
    EXPECT_EQ(StatusOf(client.ReadAll()), 200);
}

TEST_F(ReplayUploadTest, UploadsStillArrivingHoldTheirMemoryAndAreDroppedWhenTheyStall) {
    std::unique_ptr<ServerProcess> server = Start("held", {"--timeout", "2"});
    int port = server->Port();
    const std::string head = "POST /api/replays HTTP/1.0\r\nContent-Length: 4194304\r\n\r\n";
    // Sixteen uploads of the largest size, each stalled after its first byte, hold the 64 MiB that
    // bodies may take: no other upload fits beside them.
    std::vector<std::unique_ptr<Client>> stalled;
    for (int i = 0; i < 16; ++i) {
        stalled.push_back(std::make_unique<Client>(port));
        stalled.back()->Send(head + "x");
    }
    std::string refused = UploadRun(port, Run().bytes);
    EXPECT_EQ(StatusOf(refused), 503) << refused;
    EXPECT_NE(refused.find("\r\nRetry-After: "), std::string::npos) << refused;
    EXPECT_EQ(SubmitStatus(port), 200) << "submissions need no body";
    // The stalled ones run out of time and give their memory back.
    for (auto& client : stalled) EXPECT_EQ(StatusOf(client->ReadAll()), 408);
    EXPECT_EQ(Upload(port, Run().bytes).first, 200);
}
