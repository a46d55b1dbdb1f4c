// New best runs uploaded to a real listening socket on 127.0.0.1, and what the answer does to the
// pending file: gone after 2xx or 4xx, kept after no answer or 5xx and sent at the next start.
#include "replay/Upload.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "KeptRuns.h"
#include "LocalServer.h"
#include "net/AsyncEvent.h"
#include "save/ScoreExchange.h"
#include "sys/Platform.h"

namespace {

namespace fs = std::filesystem;
using keptruns::RunBytes;
using testing_support::WriteFile;

struct Received {
    std::string head;
    std::string body;
};

// The score server's replay intake reduced to its wire: one connection at a time, the head read to
// the blank line, then the body its Content-Length announces, then the given status.
class ReplayIntake {
public:
    explicit ReplayIntake(int status) : status_(status) {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener_, 8) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "cannot listen on 127.0.0.1";
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~ReplayIntake() {
        stopping_ = true;
        thread_.join();
        close(listener_);
    }
    ReplayIntake(const ReplayIntake&) = delete;
    ReplayIntake& operator=(const ReplayIntake&) = delete;

    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    std::vector<Received> Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void Serve() {
        while (!stopping_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (poll(&waiting, 1, 20) <= 0) continue;
            int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            timeval timeout{10, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            Take(fd);
            close(fd);
        }
    }
    void Take(int fd) {
        std::string bytes;
        char block[4096];
        size_t headEnd = std::string::npos;
        size_t wanted = 0;
        for (;;) {
            if (headEnd == std::string::npos && (headEnd = bytes.find("\r\n\r\n")) != std::string::npos) {
                headEnd += 4;
                size_t field = bytes.find("Content-Length: ");
                wanted = field < headEnd ? std::stoul(bytes.substr(field + 16)) : 0;
            }
            if (headEnd != std::string::npos && bytes.size() >= headEnd + wanted) break;
            ssize_t n = recv(fd, block, sizeof block, 0);
            if (n <= 0) break;
            bytes.append(block, static_cast<size_t>(n));
        }
        {
            std::lock_guard lock(mutex_);
            size_t split = std::min(headEnd, bytes.size());
            requests_.push_back({bytes.substr(0, split), bytes.substr(split)});
        }
        std::string answer = "HTTP/1.0 " + std::to_string(status_) + " Answer\r\nContent-Length: 0\r\n\r\n";
        send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    }

    int status_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<Received> requests_;
    std::thread thread_;
};

std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::string ExpectedHead(const std::vector<std::uint8_t>& body) {
    return "POST /api/replays HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\n\r\n";
}

class UploadTest : public keptruns::KeptRunsTest {
protected:
    void SetUp() override {
        KeptRunsTest::SetUp();
        yorv::Exchange().canSend = 1;
    }
    // Polls as the game's update does until every upload has been answered or given up.
    static bool Settle() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            asyncevent::UpdateAsyncEvents();
            if (asyncevent::CountAsyncEventSources() == 0) return true;
            sys::SleepMillis(1);
        }
        return false;
    }
    // A process of the game: a fresh uploader talking to server.
    static std::shared_ptr<replay::Uploader> StartUp(const std::string& server) {
        yorv::Exchange().server = server;
        return std::make_shared<replay::Uploader>();
    }
};

TEST_F(UploadTest, NewBestIsPostedAsItsExactBytesAfterTheScoreSubmission) {
    ReplayIntake intake(200);
    yorv::Exchange().server = intake.Address();
    std::vector<std::uint8_t> run = RunBytes(2, 4321);
    ASSERT_NE(Text(run).find('\0'), std::string::npos);  // binary through and through

    yorv::Exchange().canSend = 0;  // the score submission is in flight
    EXPECT_TRUE(replay::RunFinished(run, 2, 4321));
    EXPECT_TRUE(fs::exists(replay::PendingUploadFile(2)));
    for (int update = 0; update < 50; ++update) asyncevent::UpdateAsyncEvents();
    EXPECT_TRUE(intake.Requests().empty());
    yorv::Exchange().canSend = 1;  // its answer came
    ASSERT_TRUE(Settle());

    std::vector<Received> requests = intake.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].head, ExpectedHead(run));
    EXPECT_EQ(requests[0].body, Text(run));
    EXPECT_FALSE(fs::exists(replay::PendingUploadFile(2)));

    // A run that does not beat it stays home.
    EXPECT_FALSE(replay::RunFinished(RunBytes(2, 1000), 2, 1000));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(intake.Requests().size(), 1u);
}

struct AnswerCase {
    int status;
    bool kept;
};

class UploadAnswerTest : public UploadTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(UploadAnswerTest, PendingFileFollowsTheAnswer) {
    ReplayIntake intake(GetParam().status);
    auto uploads = StartUp(intake.Address());
    uploads->Queue(RunBytes(1, 50), 1);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(intake.Requests().size(), 1u);
    EXPECT_EQ(fs::exists(replay::PendingUploadFile(1)), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Answers, UploadAnswerTest,
                         testing::Values(AnswerCase{200, false}, AnswerCase{202, false}, AnswerCase{400, false},
                                         AnswerCase{413, false}, AnswerCase{500, true}, AnswerCase{503, true}),
                         [](const testing::TestParamInfo<AnswerCase>& info) {
                             return "Status" + std::to_string(info.param.status);
                         });

TEST_F(UploadTest, UnansweredRunGoesAgainAtTheNextStartOnly) {
    std::vector<std::uint8_t> run = RunBytes(3, 999);
    auto offline = StartUp("127.0.0.1:" + std::to_string(nettest::UnusedPort()));
    offline->Resume();
    offline->Queue(run, 3);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(fs::exists(replay::PendingUploadFile(3)));

    {
        ReplayIntake busy(503);
        auto next = StartUp(busy.Address());
        next->Resume();
        ASSERT_TRUE(Settle());
        next->Resume();  // once per start-up
        ASSERT_TRUE(Settle());
        EXPECT_EQ(busy.Requests().size(), 1u);
        EXPECT_TRUE(fs::exists(replay::PendingUploadFile(3)));
    }

    ReplayIntake intake(200);
    auto last = StartUp(intake.Address());
    last->Resume();
    ASSERT_TRUE(Settle());
    std::vector<Received> requests = intake.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].head, ExpectedHead(run));
    EXPECT_EQ(requests[0].body, Text(run));
    EXPECT_FALSE(fs::exists(replay::PendingUploadFile(3)));
}

TEST_F(UploadTest, DamagedPendingFileIsDroppedAtStart) {
    ReplayIntake intake(200);
    fs::create_directories(Replays());
    WriteFile(replay::PendingUploadFile(1), std::string("ORVREPLAY\0\0garbage", 18));
    auto uploads = StartUp(intake.Address());
    testing::internal::CaptureStderr();
    uploads->Resume();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("pending-1.orvreplay"), std::string::npos);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(intake.Requests().empty());
    EXPECT_FALSE(fs::exists(replay::PendingUploadFile(1)));
}

}  // namespace
