// The HTTP client against real servers on 127.0.0.1: well-behaved, slow, broken and hostile ones.
// Every completion must arrive during a poll, and no poll may wait for the network.
#include "net/HttpRequest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "LocalServer.h"
#include "NetTest.h"

namespace {

using nettest::Connection;
using nettest::LocalServer;
using nettest::PollUntil;
using nettest::RecordingReceiver;

// The fixture's single RecordingReceiver is shared by every request a test makes, so its
// completion count adds up across them.
class HttpRequestTest : public testing::Test {
protected:
    // Runs after each test's body and polls for up to the default limit until the registry of
    // event sources is empty.
    void TearDown() override {
        // Finished requests leave no socket behind in the poll.
        EXPECT_TRUE(PollUntil([] { return asyncevent::CountAsyncEventSources() == 0; }));
    }

    std::shared_ptr<net::HttpRequest> Get(const std::string& url) { return Get(rt::String(url)); }
    // Send with no arguments issues the request at once; the caller may keep or drop the returned
    // pointer.
    std::shared_ptr<net::HttpRequest> Get(const rt::String& url) {
        auto request = std::make_shared<net::HttpRequest>("GET", url, &receiver);
        request->Send();
        return request;
    }
    // With an empty path the URL ends at the port, which is the case tested by
    // UrlWithoutPathAsksForTwoSlashes.
    static std::string Local(int port, const std::string& path) {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    // Returns false only if no completion arrives before PollUntil's limit.
    bool Complete() {
        return PollUntil([this] { return receiver.completions > 0; });
    }

    RecordingReceiver receiver;
};

// The handler waits for the client's request before sending, so the response always follows the
// request.
LocalServer::Handler Answer(const std::string& response) {
    return [response](Connection& connection) {
        connection.ReadRequest();
        connection.Send(response);
    };
}

TEST_F(HttpRequestTest, WellBehavedServerDeliversStatusAndBody) {
    // The body ends in a two-byte UTF-8 character, which must come back as the same bytes after
    // the receiver's ToUtf8.
    LocalServer server(Answer("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nOnlineScores{a{1{\xC3\xA9"));
    auto request = Get(Local(server.Port(), "/Scores.php?Game=0514"));
    ASSERT_TRUE(Complete());
    EXPECT_EQ(receiver.completions, 1);
    // The callback runs on the test's own thread because completions are delivered from inside
    // UpdateAsyncEvents.
    EXPECT_TRUE(receiver.onMainThread);
    EXPECT_EQ(receiver.status, 200);
    EXPECT_EQ(receiver.text, "OnlineScores{a{1{\xC3\xA9");
}

TEST_F(HttpRequestTest, RequestBytesAreExact) {
    LocalServer server(Answer("HTTP/1.0 200 OK\r\n\r\n"));
    auto request = Get(Local(server.Port(), "/Scores.php?Game=0514&Score=a*!U!*b:c@d#frag"));
    ASSERT_TRUE(Complete());
    // By default the path gains an extra leading slash, its query, symbols and fragment pass
    // through unescaped, the version is HTTP/1.0, and Host carries no port.
    EXPECT_EQ(server.LastRequest(),
              "GET //Scores.php?Game=0514&Score=a*!U!*b:c@d#frag HTTP/1.0\r\n"
              "Host: 127.0.0.1\r\n"
              "\r\n");
}

TEST_F(HttpRequestTest, UrlWithoutPathAsksForTwoSlashes) {
    LocalServer server(Answer("HTTP/1.0 200 OK\r\n\r\n"));
    auto request = Get(Local(server.Port(), ""));
    ASSERT_TRUE(Complete());
    // Even an empty path produces "//".
    EXPECT_EQ(server.LastRequest(), "GET // HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
}

TEST_F(HttpRequestTest, BodyFollowsTheHeaderWithItsLength) {
    LocalServer server([](Connection& connection) {
        connection.ReadRequest();
        connection.Send("HTTP/1.0 200 OK\r\n\r\n");
    });
    auto request = std::make_shared<net::HttpRequest>("POST", rt::String(Local(server.Port(), "/p")), &receiver);
    const char16_t text[] = {'a', 0xE9};
    // 'a' plus a two-byte character gives a Content-Length of 3, so the body goes out as UTF-8,
    // with Content-Type before Content-Length.
    request->Send(rt::String(text, 2), "text/plain");
    ASSERT_TRUE(Complete());
    // The server reads up to the blank line; the body may or may not have arrived with it.
    std::string received = server.LastRequest();
    EXPECT_EQ(received.substr(0, received.find("\r\n\r\n") + 4),
              "POST //p HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\nContent-Length: 3\r\n\r\n");
}

TEST_F(HttpRequestTest, AddedHeadersFollowHostAndPrecedeTheBodyFields) {
    LocalServer server(Answer("HTTP/1.0 200 OK\r\n\r\n"));
    // PathForm::AsIs sends the path unchanged, without the extra slash of the default form.
    auto request = std::make_shared<net::HttpRequest>("POST", rt::String(Local(server.Port(), "/api/x")), &receiver,
                                                      net::HttpRequest::PathForm::AsIs);
    request->AddHeader("X-One", "1a");
    request->AddHeader("X-Two", "b2");
    const std::uint8_t body[] = {'o', 'k'};
    // An empty content type leaves out the Content-Type line, while Content-Length is still sent.
    request->Send(body, "");
    ASSERT_TRUE(Complete());
    std::string received = server.LastRequest();
    EXPECT_EQ(received.substr(0, received.find("\r\n\r\n") + 4),
              "POST /api/x HTTP/1.0\r\nHost: 127.0.0.1\r\nX-One: 1a\r\nX-Two: b2\r\nContent-Length: 2\r\n\r\n");
}

TEST_F(HttpRequestTest, HeaderValueWithALineBreakIsNotSent) {
    LocalServer server(Answer("HTTP/1.0 200 OK\r\n\r\nbody"));
    auto request = std::make_shared<net::HttpRequest>("GET", rt::String(Local(server.Port(), "/")), &receiver);
    // A value containing CR LF stops the whole request: it completes with status -1 and the server
    // receives no bytes.
    request->AddHeader("X-Injected", "a\r\nHost: elsewhere");
    request->Send();
    ASSERT_TRUE(Complete());
    EXPECT_EQ(receiver.status, -1);
    EXPECT_EQ(server.LastRequest(), "");
}

TEST_F(HttpRequestTest, ResponseHeadersAreFoundByNameInAnyCase) {
    // The response holds two Retry-After fields, the first in lowercase with spaces around its
    // value, and one field with an empty value.
    LocalServer server(Answer("HTTP/1.0 429 Too Many Requests\r\nContent-Type: text/plain\r\nretry-after:  7 \r\n"
                              "Retry-After: 9\r\nX-Empty:\r\n\r\nslow down"));
    auto request = Get(Local(server.Port(), "/"));
    ASSERT_TRUE(Complete());
    EXPECT_EQ(receiver.status, 429);
    // Each lookup is paired with its expected value; nullopt means the lookup must find nothing.
    const std::pair<const char*, std::optional<std::string>> fields[] = {
        {"Retry-After", "7"},  // the first of two, trimmed
        {"RETRY-AFTER", "7"},
        {"content-type", "text/plain"},
        {"X-Empty", ""},
        {"Retry", std::nullopt},  // a prefix of a name is no name
        {"Server", std::nullopt},
    };
    for (const auto& [name, value] : fields) {
        std::optional<rt::String> found = request->ResponseHeader(name);
        // Both sides become std::optional<std::string> so that gtest can compare and print them,
        // with the field name added to any failure.
        EXPECT_EQ(found ? std::optional<std::string>(found->ToUtf8()) : std::nullopt, value) << name;
    }
}

TEST_F(HttpRequestTest, NoResponseHeadersWithoutAStatusLine) {
    // The response has fields but no status line, so the status stays -1 and no field can be
    // looked up.
    LocalServer server(Answer("Retry-After: 5\r\n\r\n"));
    auto request = Get(Local(server.Port(), "/"));
    ASSERT_TRUE(Complete());
    EXPECT_EQ(receiver.status, -1);
    EXPECT_FALSE(request->ResponseHeader("Retry-After").has_value());
}

TEST_F(HttpRequestTest, HeaderInTinyChunksIsReassembled) {
    LocalServer server([](Connection& connection) {
        connection.ReadRequest();
        // Sent one character per Send, so the status line, every field and the blank line reach
        // the client split at every point.
        std::string response = "HTTP/1.0 200 OK\r\nServer: slow\r\nX-Padding: 0123456789\r\n\r\nOnlineScores{x";
        for (char c : response) {
            connection.Send(std::string(1, c));
            sys::SleepMillis(1);  // lets the client receive the bytes one by one
        }
    });
    auto request = Get(Local(server.Port(), "/"));
    ASSERT_TRUE(Complete());
    EXPECT_EQ(receiver.status, 200);
    EXPECT_EQ(receiver.text, "OnlineScores{x");
}

TEST_F(HttpRequestTest, BodyIsKeptInFull) {
    std::string body;
    // Numbers separated by '{' build a body of at least 300000 bytes, which must come back
    // complete and in order.
    for (int i = 0; body.size() < 300000; ++i) body += std::to_string(i) + "{";
    LocalServer server(Answer("HTTP/1.0 200 OK\r\n\r\n" + body));
    auto request = Get(Local(server.Port(), "/"));
    ASSERT_TRUE(Complete());
    EXPECT_EQ(receiver.text, body);
}

struct BrokenServerCase {
    const char* name;
    std::string response;
};

void PrintTo(const BrokenServerCase& c, std::ostream* out) { *out << c.name; }

// Parameterised over broken responses while keeping the fixture's receiver and its TearDown check.
class BrokenServerTest : public HttpRequestTest, public testing::WithParamInterface<BrokenServerCase> {};

TEST_P(BrokenServerTest, RequestEndsWithAnEmptyText) {
    LocalServer server(Answer(GetParam().response));
    auto request = Get(Local(server.Port(), "/"));
    ASSERT_TRUE(Complete());
    // Each broken response gives exactly one completion with status -1 and an empty text, as seen
    // both by the receiver and by the request.
    EXPECT_EQ(receiver.completions, 1);
    EXPECT_EQ(receiver.status, -1);
    EXPECT_EQ(receiver.text, "");
    EXPECT_EQ(request->ResponseText().Length(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, BrokenServerTest,
    testing::Values(BrokenServerCase{"ClosesAtOnce", ""},
                    BrokenServerCase{"ClosesInsideTheHeader", "HTTP/1.0 200 OK\r\nContent-"},
                    BrokenServerCase{"StatusLineWithoutReason", "HTTP/1.0 200\r\n\r\nOnlineScores{"},
                    BrokenServerCase{"NotHttp", "OnlineScores{a{1{\r\n\r\n"},
                    BrokenServerCase{"Garbage", std::string(1, '\0') + "\xFF\x13\n\x80garbage\n\n"},
                    BrokenServerCase{"HeaderLineLongerThanTheBuffer",
                                     "HTTP/1.0 200 OK\r\nX: " + std::string(20000, 'a') + "\r\n\r\nbody"}),
    [](const testing::TestParamInfo<BrokenServerCase>& info) { return info.param.name; });

TEST_F(HttpRequestTest, SilentServerNeverHoldsUpThePoll) {
    LocalServer server([](Connection& connection) {
        connection.ReadRequest();
        // The server keeps the connection open and silent until Stop is called.
        connection.WaitForStop();
    });
    auto request = Get(Local(server.Port(), "/"));
    // Polling idly only starts once the server has the whole request, so the silence being tested
    // is the server's.
    ASSERT_TRUE(PollUntil([&server] { return !server.LastRequest().empty(); }));
    // The request is out and the server keeps quiet: every poll returns, nothing completes.
    for (int i = 0; i < 200; ++i) asyncevent::UpdateAsyncEvents();
    EXPECT_EQ(receiver.completions, 0);
    server.Stop();  // closes the connection
    ASSERT_TRUE(Complete());
    EXPECT_EQ(receiver.text, "");
}

TEST_F(HttpRequestTest, EndlessStreamIsCutOffAtTheCap) {
    LocalServer server([](Connection& connection) {
        connection.ReadRequest();
        std::string block(65536, 'z');
        // Send returns false once the client stops taking data, which ends the loop.
        if (!connection.Send("HTTP/1.0 200 OK\r\n\r\n")) return;
        while (connection.Send(block)) {
        }
    });
    auto request = Get(Local(server.Port(), "/"));
    ASSERT_TRUE(Complete());
    // Passing the cap keeps the status that was already parsed but discards the body.
    EXPECT_EQ(receiver.status, 200);
    EXPECT_EQ(receiver.text, "");
}

TEST_F(HttpRequestTest, RefusedConnectionCompletesEmpty) {
    auto request = Get(Local(nettest::UnusedPort(), "/"));
    ASSERT_TRUE(Complete());
    EXPECT_EQ(receiver.status, -1);
    EXPECT_EQ(receiver.text, "");
}

TEST_F(HttpRequestTest, UnknownHostCompletesEmpty) {
    // Nothing may be contacted in place of a name that does not resolve, not even this machine.
    LocalServer server(Answer("HTTP/1.0 200 OK\r\n\r\nwrong"));
    // Names under .invalid never resolve, and an Accepted() count of 0 shows that the client fell
    // back to no other address on this machine.
    auto request = Get("http://no-such-host.invalid:" + std::to_string(server.Port()) + "/");
    ASSERT_TRUE(Complete());
    EXPECT_EQ(receiver.text, "");
    EXPECT_EQ(server.Accepted(), 0);
}

TEST_F(HttpRequestTest, UnsafeRequestLineIsNotSent) {
    LocalServer server(Answer("HTTP/1.0 200 OK\r\n\r\nbody"));
    const char16_t injected[] = {'/', 'a', 0x010A, 'X', ':', 'y'};  // low byte of 0x010A is a line feed
    // The injected units go straight after the port, so they form the whole path.
    auto request = Get(rt::String(Local(server.Port(), "")) + rt::String(injected, 6));
    ASSERT_TRUE(Complete());
    EXPECT_EQ(receiver.text, "");
    // A 5000-character path is refused as well; the shared receiver's count reaching 2 shows that
    // this second request completed too.
    auto longRequest = Get(Local(server.Port(), "/") + std::string(5000, 'q'));
    ASSERT_TRUE(PollUntil([this] { return receiver.completions == 2; }));
    EXPECT_EQ(receiver.text, "");
}

TEST_F(HttpRequestTest, DroppedRequestStillCompletes) {
    LocalServer server(Answer("HTTP/1.0 200 OK\r\n\r\nlate"));
    // The temporary pointer is released at the end of the statement, and the completion with the
    // body still arrives afterwards.
    Get(Local(server.Port(), "/"));  // the owner lets go at once, as when a newer request replaces it
    ASSERT_TRUE(Complete());
    EXPECT_EQ(receiver.text, "late");
}

TEST_F(HttpRequestTest, ManyRequestsAreServedSideBySide) {
    LocalServer server(Answer("HTTP/1.0 200 OK\r\n\r\nx"));
    std::vector<std::shared_ptr<net::HttpRequest>> requests;
    for (int i = 0; i < 10; ++i) requests.push_back(Get(Local(server.Port(), "/")));
    // All ten requests are registered right after Send, before any poll has run.
    EXPECT_EQ(asyncevent::CountAsyncEventSources(), 10);
    ASSERT_TRUE(PollUntil([this] { return receiver.completions == 10; }));
    for (auto& request : requests) EXPECT_EQ(request->ResponseText().ToUtf8(), "x");
}

}  // namespace
