// The real server's network side under hostile clients: idle connection floods from one address
// and from many, running out of descriptors, stalled bodies on a full server, heads that arrive in
// any pieces, lookups past their rate, and a proxy that forwards the client's address. The
// attackers use 127.0.0.2 and up, the players 127.0.0.1.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <regex>
#include <thread>

#include "Clients.h"
#include "GameRun.h"
#include "GameSubmission.h"
#include "ServerProcess.h"

using namespace servertest;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

std::string Identity(int n) {
    std::string digits = std::to_string(n);
    return "20240401" + std::string(9 - digits.size(), '0') + digits;
}

// The game's requests of `count` players, made before any thread starts: the game's scrambler
// is not for threads.
std::vector<std::string> PlayerRequests(int count) {
    std::vector<std::string> requests;
    for (int i = 0; i < count; ++i) requests.push_back(GameRequest(GameScore(Identity(i), "Player       ", 100 + i)));
    return requests;
}

// Waits until the flood has opened `count` connections (bounded: a test machine short of
// descriptors fails here rather than hangs).
bool Flooding(const Flood& flood, long count) {
    for (int i = 0; i < 3000 && flood.Connects() < count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return flood.Connects() >= count;
}

std::vector<std::string> Addresses(int first, int last) {
    std::vector<std::string> addresses;
    for (int i = first; i <= last; ++i) addresses.push_back("127.0.0." + std::to_string(i));
    return addresses;
}

class HttpServerTest : public testing::Test {
protected:
    void SetUp() override { AllowDescriptors(4096); }
    std::filesystem::path Db() const { return dir_ / "scores.sqlite"; }
    std::filesystem::path Log() const { return dir_ / "server.log"; }
    TempDir dir_;
};

}  // namespace

TEST_F(HttpServerTest, AnAddressHoldingHundredsOfIdleConnectionsLocksNobodyOut) {
    ServerProcess server(Db(), Log(), {"--per-address", "16", "--rate", "6000", "--burst", "100"});
    ASSERT_GT(server.Port(), 0) << ReadFile(Log());
    std::vector<std::string> requests = PlayerRequests(100);
    Flood attacker(server.Port(), {"127.0.0.2"}, 600, 60);
    ASSERT_TRUE(Flooding(attacker, 600));
    int answered = 0;
    for (const std::string& request : requests) answered += StatusOf(ExchangeFrom("127.0.0.1", server.Port(), request)) == 200;
    EXPECT_EQ(answered, 100);
    EXPECT_GT(Metric(server.Port(), "orvanel_connections_refused_total{reason=\"per_address\"}"), 0);
    EXPECT_LE(Metric(server.Port(), "orvanel_connections_open"), 16 + 1);  // the attacker's 16 and this request
}

TEST_F(HttpServerTest, AFullServerMakesRoomForANewAddress) {
    // A long timeout: the player part way through must not run out of time on a slow machine.
    ServerProcess server(Db(), Log(), {"--max-connections", "40", "--timeout", "120"});
    ASSERT_GT(server.Port(), 0) << ReadFile(Log());
    std::vector<std::string> requests = PlayerRequests(20);
    Client slow(server.Port());  // a player part way through a request when the flood starts
    slow.Send(requests[0].substr(0, 20));
    Flood attacker(server.Port(), {"127.0.0.2"}, 200, 60);
    ASSERT_TRUE(Flooding(attacker, 200));
    int answered = 0;
    for (const std::string& request : requests) answered += StatusOf(ExchangeFrom("127.0.0.1", server.Port(), request)) == 200;
    EXPECT_EQ(answered, 20);
    slow.Send(requests[0].substr(20));
    EXPECT_EQ(StatusOf(slow.ReadAll()), 200);
    EXPECT_GT(Metric(server.Port(), "orvanel_connections_refused_total{reason=\"capacity\"}"), 0);
}

TEST_F(HttpServerTest, OutOfDescriptorsItKeepsAnsweringAndLetsThePlayerIn) {
    ServerProcess server(Db(), Log(), {"--per-address", "16", "--timeout", "120"});
    ASSERT_GT(server.Port(), 0) << ReadFile(Log());
    std::vector<std::string> requests = PlayerRequests(20);
    Client slow(server.Port());
    slow.Send(requests[0].substr(0, 20));
    // Fewer descriptors than the server planned for, as when its limit is lowered under it.
    rlimit limit{64, 64};
    ASSERT_EQ(prlimit(server.Pid(), RLIMIT_NOFILE, &limit, nullptr), 0);
    Flood attackers(server.Port(), Addresses(2, 9), 16, 60);
    ASSERT_TRUE(Flooding(attackers, 8 * 16));
    int answered = 0;
    for (const std::string& request : requests) answered += StatusOf(ExchangeFrom("127.0.0.1", server.Port(), request)) == 200;
    EXPECT_EQ(answered, 20) << ReadFile(Log());
    slow.Send(requests[0].substr(20));
    EXPECT_EQ(StatusOf(slow.ReadAll()), 200);
    EXPECT_GT(Metric(server.Port(), "orvanel_connections_refused_total{reason=\"descriptors\"}"), 0);
}

TEST_F(HttpServerTest, TheHeadLimitHoldsHoweverTheBytesArrive) {
    ServerProcess server(Db(), Log());
    ASSERT_GT(server.Port(), 0) << ReadFile(Log());
    auto head = [](size_t length) {
        std::string start = "GET /healthz HTTP/1.0\r\nX-Pad: ";
        return start + std::string(length - start.size() - 4, 'a') + "\r\n\r\n";
    };
    const struct {
        size_t length;
        size_t piece;
        int status;
    } cases[] = {{12000, 12000, 431}, {12000, 1000, 431}, {8193, 8193, 431}, {8193, 100, 431},
                 {8192, 8192, 200},   {8192, 1000, 200},  {8000, 7, 200}};
    for (const auto& c : cases) {
        Client client(server.Port());
        std::string bytes = head(c.length);
        for (size_t at = 0; at < bytes.size(); at += c.piece) {
            client.Send(bytes.substr(at, c.piece));
            std::this_thread::sleep_for(std::chrono::milliseconds(c.piece < 100 ? 0 : 2));
        }
        EXPECT_EQ(StatusOf(client.ReadAll()), c.status) << c.length << " bytes in pieces of " << c.piece;
    }
}

TEST_F(HttpServerTest, BehindATrustedProxyEachForwardedClientHasItsOwnRate) {
    ServerProcess server(Db(), Log(), {"--trust-proxy", "127.0.0.2", "--rate", "1", "--burst", "2"});
    ASSERT_GT(server.Port(), 0) << ReadFile(Log());
    std::string submission = GameRequest(GameScore(Identity(1), "Ann          ", 300));
    auto from = [&](const std::string& peer, const std::string& forwarded) {
        std::string request = submission;
        request.insert(request.size() - 2, "X-Forwarded-For: 198.51.100.1, " + forwarded + "\r\n");
        return ExchangeFrom(peer, server.Port(), request);
    };
    const struct {
        const char* peer;
        const char* forwarded;
        int status;
    } cases[] = {
        {"127.0.0.2", "203.0.113.7", 200}, {"127.0.0.2", "203.0.113.7", 200}, {"127.0.0.2", "203.0.113.7", 429},
        {"127.0.0.2", "203.0.113.8", 200},  // another client behind the same proxy
        {"127.0.0.3", "203.0.113.9", 200},  // not the proxy: the header counts for nothing
        {"127.0.0.3", "203.0.113.10", 200}, {"127.0.0.3", "203.0.113.11", 429},
    };
    for (const auto& c : cases) {
        std::string response = from(c.peer, c.forwarded);
        EXPECT_EQ(StatusOf(response), c.status) << c.peer << " for " << c.forwarded << "\n" << response;
        if (c.status == 429) {
            EXPECT_TRUE(std::regex_search(response, std::regex("\r\nRetry-After: [1-9][0-9]*\r\n")));
        }
    }
    server.Stop();
    std::string log = ReadFile(Log());
    EXPECT_NE(log.find(" 203.0.113.7 \"GET //Scores.php\" 429 "), std::string::npos) << log;
    EXPECT_NE(log.find(" 127.0.0.3 \"GET //Scores.php\" 200 "), std::string::npos) << log;
    EXPECT_EQ(log.find("203.0.113.9"), std::string::npos) << log;
}

TEST_F(HttpServerTest, AFullServerMakesRoomEvenWhenTheHeaviestAddressIsSendingBodies) {
    ServerProcess server(Db(), Log(), {"--max-connections", "8", "--timeout", "120"});
    ASSERT_GT(server.Port(), 0) << ReadFile(Log());
    // Eight uploads that took the server's go-ahead, so their heads are read, and then stall
    // without sending a byte of their bodies.
    std::vector<std::unique_ptr<Client>> attackers;
    for (int i = 0; i < 8; ++i) {
        attackers.push_back(std::make_unique<Client>(server.Port(), "127.0.0.2"));
        attackers.back()->Send("POST /api/replays HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 100000\r\n\r\n");
        ASSERT_EQ(attackers.back()->ReadSome(), "HTTP/1.1 100 Continue\r\n\r\n") << i;
    }
    std::string health = ExchangeFrom("127.0.0.1", server.Port(), "GET /healthz HTTP/1.0\r\n\r\n");
    EXPECT_EQ(StatusOf(health), 200) << health;
    // The oldest gave up its place; the newest is still being read.
    std::string evicted = attackers.front()->ReadAll();
    EXPECT_EQ(StatusOf(evicted), 503) << evicted;
    EXPECT_NE(evicted.find("\r\nRetry-After: "), std::string::npos) << evicted;
    attackers.back()->Send(std::string(100000, 'x'));
    EXPECT_EQ(StatusOf(attackers.back()->ReadAll()), 400) << "a whole body, read and found no replay";
}

TEST_F(HttpServerTest, LookupsHaveARatePerAddressApartFromUploads) {
    ServerProcess server(Db(), Log(), {"--api-rate", "1", "--api-burst", "3"});
    ASSERT_GT(server.Port(), 0) << ReadFile(Log());
    auto get = [&](const char* from, const std::string& path) {
        return ExchangeFrom(from, server.Port(), "GET " + path + " HTTP/1.0\r\n\r\n");
    };
    const struct {
        const char* from;
        std::string path;
        int status;
    } steps[] = {
        {"127.0.0.2", "/api/scores?difficulty=1", 200},
        {"127.0.0.2", "/api/player/" + Identity(1), 404},
        {"127.0.0.2", "/api/replays/1", 404},
        {"127.0.0.2", "/api/player/" + Identity(2), 429},  // the burst of three is used up
        {"127.0.0.2", "/api/scores?difficulty=2", 429},
        {"127.0.0.3", "/api/player/" + Identity(3), 404},  // another address has its own
        {"127.0.0.2", "/healthz", 200},                    // only /api/ lookups count
        {"127.0.0.2", "/", 200},
    };
    for (const auto& step : steps) {
        std::string response = get(step.from, step.path);
        EXPECT_EQ(StatusOf(response), step.status) << step.from << " " << step.path << "\n" << response;
        if (step.status == 429) {
            EXPECT_TRUE(std::regex_search(response, std::regex("\r\nRetry-After: [1-9][0-9]*\r\n"))) << response;
        }
    }
    // Uploads and submissions are limited apart: the address spent on lookups still uploads.
    std::string upload =
        ExchangeFrom("127.0.0.2", server.Port(), "POST /api/replays HTTP/1.0\r\nContent-Length: 5\r\n\r\nhello");
    EXPECT_EQ(StatusOf(upload), 400) << "read and found no replay\n" << upload;
    EXPECT_EQ(StatusOf(ExchangeFrom("127.0.0.2", server.Port(), GameRequest(GameScore(Identity(4), "Dee          ", 40)))),
              200);
    server.Stop();
    EXPECT_NE(ReadFile(Log()).find(" 127.0.0.2 \"GET /api/player/" + Identity(2) + " HTTP/1.0\" 429 "), std::string::npos)
        << ReadFile(Log());
}
