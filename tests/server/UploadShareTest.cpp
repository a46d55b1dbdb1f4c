// Uploads against the real server from several loopback addresses (127.0.0.2 and up stand for
// other machines): one address gets at most its share of the memory for bodies and of the
// verification queue, and the others still get theirs; a body is read only when every
// Content-Length agrees.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <future>
#include <memory>
#include <regex>
#include <thread>

#include "Clients.h"
#include "GameRun.h"
#include "RecordedRun.h"
#include "ServerProcess.h"

using namespace servertest;
using testing_support::ReadFile;

namespace {

bool HasRetryAfter(const std::string& response) {
    return std::regex_search(response, std::regex("\r\nRetry-After: [1-9][0-9]*\r\n"));
}

class UploadShareTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(TheRecordedRun().error, ""); }

    static const std::string& Run() { return TheRecordedRun().bytes; }

    std::unique_ptr<ServerProcess> Start(const std::string& name, const std::vector<std::string>& extra) {
        auto server = std::make_unique<ServerProcess>(dir_ / (name + ".sqlite"), dir_ / (name + ".log"), extra);
        EXPECT_GT(server->Port(), 0) << ReadFile(dir_ / (name + ".log"));
        return server;
    }

    // Waits, bounded, until a metric of the server reaches value.
    static void AwaitMetric(int port, const std::string& series, double value) {
        for (int wait = 0; wait < 1000 && Metric(port, series) != value; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(Metric(port, series), value) << series;
    }

    testing_support::TempDir dir_;
};

}  // namespace

TEST_F(UploadShareTest, OneAddressTricklingSixteenLargestUploadsLeavesRoomForAPlayer) {
    // A long timeout: the stalled uploads are still being read when the player comes.
    std::unique_ptr<ServerProcess> server = Start("bodies", {"--per-address", "16", "--timeout", "120"});
    int port = server->Port();
    // Each announces its body and waits for the go-ahead, so the server has read its head (and
    // reserved its 4 MiB, or refused) before the next comes: a quarter of 64 MiB lets four in.
    const std::string head =
        "POST /api/replays HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 4194304\r\n\r\n";
    std::vector<std::unique_ptr<Client>> attackers;
    int admitted = 0, refused = 0;
    for (int i = 0; i < 16; ++i) {
        attackers.push_back(std::make_unique<Client>(port, "127.0.0.2"));
        ASSERT_TRUE(attackers.back()->Connected());
        attackers.back()->Send(head);
        std::string answer = attackers.back()->ReadSome();
        if (answer == "HTTP/1.1 100 Continue\r\n\r\n") {
            ++admitted;
            attackers.back()->Send("x");
        } else {
            EXPECT_EQ(StatusOf(answer), 503) << answer;
            EXPECT_TRUE(HasRetryAfter(answer)) << answer;
            ++refused;
        }
    }
    EXPECT_EQ(admitted, 4);
    EXPECT_EQ(refused, 12);
    EXPECT_EQ(Metric(port, "orvanel_connections_refused_total{reason=\"address_share\"}"), 12);

    std::string verdict = UploadRun(port, Run(), "127.0.0.1");
    EXPECT_EQ(StatusOf(verdict), 200) << verdict;
    EXPECT_NE(BodyOf(verdict).find("\"valid\":true"), std::string::npos) << verdict;

    // The four still trickling hold their share: the address's next upload is refused at once.
    for (auto& attacker : attackers) attacker->Send("y");
    std::string more = UploadRun(port, Run(), "127.0.0.2");
    EXPECT_EQ(StatusOf(more), 503) << more;
    EXPECT_TRUE(HasRetryAfter(more)) << more;
    EXPECT_EQ(Metric(port, "orvanel_connections_refused_total{reason=\"uploads\"}"), 0) << "the budget was never full";
}

TEST_F(UploadShareTest, OneAddressHoldsAQuarterOfTheVerificationQueueAndGetsItBack) {
    // One verifier, every verification slow; a queue of 8 gives one address 2, waiting or running.
    std::filesystem::path slow = dir_ / "slow";
    testing_support::WriteFile(slow, "#!/bin/sh\nsleep 2\nexec " + std::string(ORV_SCORE_SERVER_EXE) + " --verify-replay\n");
    chmod(slow.c_str(), 0755);
    std::unique_ptr<ServerProcess> server = Start(
        "queue", {"--per-address", "16", "--verifier", slow.string(), "--verifiers", "1", "--verify-queue", "8"});
    int port = server->Port();
    auto upload = [&](const char* from) {
        return std::async(std::launch::async, [=] { return UploadRun(port, Run(), from); });
    };
    std::future<std::string> running = upload("127.0.0.2");
    AwaitMetric(port, "orvanel_verifications_running", 1);
    std::future<std::string> waiting = upload("127.0.0.2");
    AwaitMetric(port, "orvanel_verifications_waiting", 1);

    std::string third = UploadRun(port, Run(), "127.0.0.2");
    EXPECT_EQ(StatusOf(third), 503) << third;
    EXPECT_TRUE(HasRetryAfter(third)) << third;
    EXPECT_EQ(Metric(port, "orvanel_connections_refused_total{reason=\"address_share\"}"), 1);
    // Another address still finds its place in the queue.
    std::future<std::string> other = upload("127.0.0.3");
    AwaitMetric(port, "orvanel_verifications_waiting", 2);

    EXPECT_EQ(StatusOf(running.get()), 200);
    EXPECT_EQ(StatusOf(waiting.get()), 200);
    EXPECT_EQ(StatusOf(other.get()), 200);
    // Verdicts given, the address has its share back.
    EXPECT_EQ(StatusOf(UploadRun(port, Run(), "127.0.0.2")), 200);
    EXPECT_EQ(Metric(port, "orvanel_connections_refused_total{reason=\"verification_busy\"}"), 0);
}

TEST_F(UploadShareTest, ABodyIsReadOnlyWhenEveryContentLengthAgrees) {
    std::unique_ptr<ServerProcess> server = Start("lengths", {});
    const std::string n = std::to_string(Run().size());
    const std::string shorter = std::to_string(Run().size() - 1);
    const struct {
        std::string lengths;  // the Content-Length lines
        int status;
    } cases[] = {
        {"Content-Length: " + n + "\r\n", 200},
        {"Content-Length: " + n + "\r\nContent-Length: " + n + "\r\n", 200},
        {"Content-Length: " + n + "\r\ncontent-length:  " + n + " \r\n", 200},
        {"Content-Length: " + n + "\r\nContent-Length: " + shorter + "\r\n", 400},
        {"Content-Length: " + shorter + "\r\nContent-Length: " + n + "\r\n", 400},
        {"Content-Length: 0\r\nContent-Length: " + n + "\r\n", 400},
        {"Content-Length: " + n + ", " + n + "\r\n", 400},
        {"Content-Length: " + n + "," + shorter + "\r\n", 400},
    };
    for (const auto& c : cases) {
        std::string response = Exchange(server->Port(), "POST /api/replays HTTP/1.1\r\n" + c.lengths + "\r\n" + Run());
        EXPECT_EQ(StatusOf(response), c.status) << c.lengths << response.substr(0, 300);
        // Refused for its head, not taken at one of its lengths and found unreadable.
        if (c.status == 400) {
            EXPECT_EQ(BodyOf(response), "Bad Request\n") << c.lengths;
        } else {
            EXPECT_NE(BodyOf(response).find("\"valid\":true"), std::string::npos) << response;
        }
    }
}
