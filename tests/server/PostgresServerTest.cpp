// Two server processes sharing one PostgreSQL database, as behind a load balancer: submissions
// through both at once (the same identity through both at the same moment too), the same
// answers from both, no acknowledged submission lost when one of them is killed mid-load, and a
// run uploaded through one verifying the score both show.
#include <gtest/gtest.h>

#include <latch>
#include <mutex>
#include <thread>

#include "GameRun.h"
#include "GameSubmission.h"
#include "PostgresCluster.h"
#include "PostgresStore.h"
#include "RecordedRun.h"
#include "ServerProcess.h"

using namespace servertest;
using scoreserver::PostgresStore;
using testing_support::ReadFile;

namespace {

std::string Identity(int n) {
    std::string digits = std::to_string(n);
    return "20240301" + std::string(9 - digits.size(), '0') + digits;
}

// The game's answer to a submission, or "" unless it was acknowledged with the tables.
std::string Submit(int port, const std::string& identity, int easy) {
    std::string response = Exchange(port, GameRequest(GameScore(identity, "Player       ", easy, 1)));
    std::string body = BodyOf(response);
    return StatusOf(response) == 200 && body.starts_with("OnlineScores") ? body : "";
}

class PostgresServerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(cluster_.Error(), "");
        uri_ = cluster_.NewDatabase();
        ASSERT_NE(uri_, "");
    }
    // A server on the shared database; no rate limit, since every client here is 127.0.0.1.
    std::unique_ptr<ServerProcess> StartServer(const std::string& name) {
        auto server = std::make_unique<ServerProcess>(uri_, dir_ / name, std::vector<std::string>{"--rate", "0"});
        EXPECT_GT(server->Port(), 0) << ReadFile(dir_ / name);
        return server;
    }

    PostgresCluster cluster_;
    testing_support::TempDir dir_;
    std::string uri_;
};

}  // namespace

TEST_F(PostgresServerTest, TwoServersTakeSubmissionsAtOnceAndAnswerAlike) {
    std::unique_ptr<ServerProcess> a = StartServer("a.log"), b = StartServer("b.log");
    ASSERT_TRUE(a->Port() > 0 && b->Port() > 0);
    constexpr int kClients = 6, kRounds = 20, kIdentities = 15, kPairs = 10;
    std::vector<int> best(kIdentities + kPairs, 0);
    std::atomic<int> refused = 0;
    std::vector<std::thread> clients;
    // Clients spread over both servers, each identity arriving through both.
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            for (int r = 0; r < kRounds; ++r)
                if (Submit((c + r) % 2 ? a->Port() : b->Port(), Identity((c * kRounds + r) % kIdentities),
                           1 + c * kRounds + r)
                        .empty())
                    ++refused;
        });
    for (int i = 0; i < kClients * kRounds; ++i) best[static_cast<size_t>(i % kIdentities)] = i + 1;
    // Pairs: one identity through both servers at the same moment, with different scores.
    for (int p = 0; p < kPairs; ++p) {
        std::latch start(2);
        std::thread other([&] {
            start.arrive_and_wait();
            if (Submit(b->Port(), Identity(kIdentities + p), 500 + 2 * p).empty()) ++refused;
        });
        start.arrive_and_wait();
        if (Submit(a->Port(), Identity(kIdentities + p), 501 + 2 * p).empty()) ++refused;
        other.join();
        best[static_cast<size_t>(kIdentities + p)] = 501 + 2 * p;
    }
    for (std::thread& t : clients) t.join();
    EXPECT_EQ(refused, 0) << ReadFile(dir_ / "a.log") << ReadFile(dir_ / "b.log");

    // Both answer the game with the same bytes, and the JSON interface with the same table.
    std::string watcher = Identity(999);
    EXPECT_EQ(Submit(a->Port(), watcher, 0), Submit(b->Port(), watcher, 0));
    EXPECT_NE(Submit(a->Port(), watcher, 0), "");
    const std::string table = "GET /api/scores?difficulty=1&limit=100 HTTP/1.0\r\n\r\n";
    EXPECT_EQ(BodyOf(Exchange(a->Port(), table)), BodyOf(Exchange(b->Port(), table)));

    PostgresStore store(uri_);
    EXPECT_EQ(store.Tables().players[0], kIdentities + kPairs);
    for (size_t n = 0; n < best.size(); ++n) {
        std::optional<scoreserver::PlayerStanding> standing = store.Player(Identity(static_cast<int>(n)));
        ASSERT_TRUE(standing && standing->best[0]) << n;
        EXPECT_EQ(standing->best[0]->score, best[n]) << n;
    }
}

TEST_F(PostgresServerTest, NoAcknowledgedSubmissionIsLostWhenAServerIsKilled) {
    std::unique_ptr<ServerProcess> a = StartServer("a.log"), b = StartServer("b.log");
    ASSERT_TRUE(a->Port() > 0 && b->Port() > 0);
    constexpr int kClientsEach = 3, kMaxSubmissions = 150;
    std::mutex mutex;
    std::vector<int> acknowledged;  // identity numbers; identity n scored n + 1
    std::atomic<int> acknowledgedByB = 0, refusedByA = 0;
    std::vector<std::thread> clients;
    for (int c = 0; c < 2 * kClientsEach; ++c)
        clients.emplace_back([&, c] {
            bool toB = c % 2 == 1;
            for (int k = 0; k < kMaxSubmissions; ++k) {
                int n = c * kMaxSubmissions + k;
                if (Submit(toB ? b->Port() : a->Port(), Identity(n), n + 1).empty()) {
                    if (toB) return;  // killed: the balancer would send this player elsewhere
                    ++refusedByA;
                    continue;
                }
                std::lock_guard lock(mutex);
                acknowledged.push_back(n);
                if (toB) ++acknowledgedByB;
            }
        });
    for (int wait = 0; wait < 3000 && acknowledgedByB < 60; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(acknowledgedByB, 60) << ReadFile(dir_ / "b.log");
    b->Kill();
    for (std::thread& t : clients) t.join();
    EXPECT_EQ(refusedByA, 0) << ReadFile(dir_ / "a.log");
    EXPECT_LT(acknowledgedByB, kClientsEach * kMaxSubmissions) << "the load ended before the kill";

    PostgresStore store(uri_);
    for (int n : acknowledged) {
        std::optional<scoreserver::PlayerStanding> standing = store.Player(Identity(n));
        ASSERT_TRUE(standing && standing->best[0]) << "lost: identity " << n;
        EXPECT_EQ(standing->best[0]->score, n + 1);
    }
    // Submissions cut off by the kill may still have committed; none counts twice.
    EXPECT_GE(store.Tables().players[0], static_cast<int>(acknowledged.size()));
    size_t ranked = 0;
    for (int offset = 0;; offset += 100) {
        size_t page = store.Top(1, offset, 100).size();
        ranked += page;
        if (page < 100) break;
    }
    EXPECT_EQ(static_cast<size_t>(store.Tables().players[0]), ranked);
}

TEST_F(PostgresServerTest, ARunUploadedThroughOneServerVerifiesTheScoreBothShowAndDownloads) {
    const RecordedRun& run = TheRecordedRun();
    ASSERT_EQ(run.error, "");
    std::unique_ptr<ServerProcess> a = StartServer("a.log"), b = StartServer("b.log");
    ASSERT_TRUE(a->Port() > 0 && b->Port() > 0);
    ASSERT_NE(Submit(a->Port(), run.identity, run.score), "");
    std::string upload = UploadRun(b->Port(), run.bytes);
    ASSERT_EQ(StatusOf(upload), 200) << upload;
    EXPECT_NE(BodyOf(upload).find("\"valid\":true"), std::string::npos) << upload;
    EXPECT_NE(BodyOf(upload).find("\"verified\":true,\"replay\":1}"), std::string::npos) << upload;
    for (int port : {a->Port(), b->Port()}) {
        std::string table = BodyOf(Exchange(port, "GET /api/scores?difficulty=1 HTTP/1.0\r\n\r\n"));
        EXPECT_NE(table.find("\"verified\":true,\"replay\":1}"), std::string::npos) << table;
        EXPECT_EQ(BodyOf(Exchange(port, "GET /api/replays/1 HTTP/1.0\r\n\r\n")), WithoutIdentity(run.bytes));
    }
}
