// Sockets and the poll of asynchronous events: completions in order and on the main thread, the
// calls a socket ignores, the registry, and the runtime errors of the socket layer.
#include "net/Socket.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LocalServer.h"
#include "NetTest.h"

namespace {

using nettest::Connection;
using nettest::LocalServer;
using nettest::PollUntil;

// Records every callback it receives, in order.
struct Recorder : net::IOnConnectComplete, net::IOnReceiveComplete, net::IOnSendComplete {
    // Callbacks are recorded as short strings in the order they arrive.
    std::vector<std::string> events;
    // The optional hook runs inside the connect callback, so a test can make calls from within a
    // poll.
    std::function<void()> onConnect;
    void OnConnectComplete(bool connected, net::Socket&) override {
        events.push_back(connected ? "connected" : "failed");
        if (onConnect) onConnect();
    }
    // A count of 0 reports the peer's close and is recorded as "received 0 " with a trailing
    // space.
    void OnReceiveComplete(net::DataBuffer& data, int offset, int count, net::Socket&) override {
        events.push_back("received " + std::to_string(count) + " " +
                         (count > 0 ? data.PeekString(offset, count, "ascii").ToUtf8() : ""));
    }
    void OnSendComplete(net::DataBuffer&, int, int count, net::Socket&) override {
        events.push_back("sent " + std::to_string(count));
    }
};

class SocketTest : public testing::Test {
protected:
    // Every socket is closed first because an open socket stays registered, so without Close the
    // registry would never empty.
    void TearDown() override {
        for (auto& socket : sockets) socket->Close();
        EXPECT_TRUE(PollUntil([] { return asyncevent::CountAsyncEventSources() == 0; }));
    }
    // The socket is kept in sockets so that TearDown closes it.
    std::shared_ptr<net::Socket> Connect(int port) {
        sockets.push_back(net::Socket::New("stream"));
        sockets.back()->ConnectAsync("127.0.0.1", port, recorder);
        return sockets.back();
    }
    bool WaitForEvents(size_t count) {
        return PollUntil([&] { return recorder->events.size() >= count; });
    }

    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::vector<std::shared_ptr<net::Socket>> sockets;
};

TEST_F(SocketTest, ExchangesBytesAndReportsThePeersClose) {
    LocalServer server([](Connection& connection) {
        connection.ReadRequest();
        connection.Send("pong");
    });
    auto socket = Connect(server.Port());
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_TRUE(socket->IsConnected());
    auto data = std::make_shared<net::DataBuffer>(16);
    // The eight bytes end in a blank line, which is where the server's request read stops.
    data->PokeString(0, "ping\r\n\r\n", "ascii");
    socket->SendAsync(data, 0, 8, recorder);
    auto answer = std::make_shared<net::DataBuffer>(16);
    socket->ReceiveAsync(answer, 0, 16, recorder);
    // The three events are "connected", then the send and the receive in either order.
    ASSERT_TRUE(WaitForEvents(3));
    // The second receive gets the peer's close, reported as a count of 0.
    socket->ReceiveAsync(answer, 0, 16, recorder);
    ASSERT_TRUE(WaitForEvents(4));
    // The read queue completes before the write queue within one poll, so only the set matters.
    std::vector<std::string> events(recorder->events.begin() + 1, recorder->events.begin() + 3);
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"received 4 pong", "sent 8"}));
    EXPECT_EQ(recorder->events[3], "received 0 ");
}

TEST_F(SocketTest, CallsOutOfStateAreIgnoredWithoutACallback) {
    LocalServer server([](Connection& connection) {
        connection.ReadRequest();
        connection.Send("x");
    });
    auto idle = net::Socket::New("stream");
    sockets.push_back(idle);
    auto data = std::make_shared<net::DataBuffer>(8);
    // Neither call on the unconnected socket produces a callback, so the total stays at 3.
    idle->SendAsync(data, 0, 8, recorder);  // not connected
    idle->ReceiveAsync(data, 0, 8, recorder);

    auto socket = Connect(server.Port());
    ASSERT_TRUE(WaitForEvents(1));
    // Connecting an already connected socket is ignored, which the count of one "connected" below
    // confirms.
    socket->ConnectAsync("127.0.0.1", server.Port(), recorder);  // already connected
    data->PokeString(0, "\r\n\r\n", "ascii");
    socket->SendAsync(data, 0, 4, recorder);
    socket->ReceiveAsync(data, 0, 8, recorder);
    // A second connect would have completed before the receive on the same queue.
    ASSERT_TRUE(PollUntil([&] { return recorder->events.size() >= 3; }));
    EXPECT_EQ(std::count(recorder->events.begin(), recorder->events.end(), "connected"), 1);
    EXPECT_EQ(recorder->events.size(), 3u);
}

TEST_F(SocketTest, PollDoesNotNest) {
    // The handler returns at once; only the two connections matter.
    LocalServer server([](Connection&) {});
    int depth = 0, deepest = 0;
    // The hook polls again from inside a connect callback; a depth of 1 shows that the inner poll
    // did not deliver the second connect there.
    recorder->onConnect = [&] {
        deepest = std::max(deepest, ++depth);
        asyncevent::UpdateAsyncEvents();
        --depth;
    };
    Connect(server.Port());
    Connect(server.Port());
    ASSERT_TRUE(WaitForEvents(2));
    EXPECT_EQ(deepest, 1);
}

TEST_F(SocketTest, ClosedSocketsLeaveThePollOnceDrained) {
    // Nothing listens on the port, so the connect fails.
    auto socket = Connect(nettest::UnusedPort());
    EXPECT_EQ(asyncevent::CountAsyncEventSources(), 1);
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(recorder->events[0], "failed");
    // A failed connect leaves the socket open and registered until Close.
    EXPECT_TRUE(socket->IsOpen());
    EXPECT_EQ(asyncevent::CountAsyncEventSources(), 1);  // an open socket stays registered
    socket->Close();
    EXPECT_FALSE(socket->IsOpen());
    // A single poll after Close removes the socket from the registry.
    asyncevent::UpdateAsyncEvents();
    EXPECT_EQ(asyncevent::CountAsyncEventSources(), 0);
}

TEST_F(SocketTest, QueueAcceptsTwoHundredFiftyFiveWaitingOperations) {
    int port = nettest::UnusedPort();
    auto socket = Connect(port);
    // One connect plus 254 more makes 255 waiting operations, all accepted; the 256th overflows
    // the queue in RuntimeErrors.
    for (int i = 1; i < 255; ++i) socket->ConnectAsync("127.0.0.1", port, recorder);
    ASSERT_TRUE(WaitForEvents(255));
    EXPECT_EQ(std::count(recorder->events.begin(), recorder->events.end(), "failed"), 255);
}

TEST(SocketExitTest, ProcessEndsWhileAWorkerWaitsForASilentServer) {
    // The threadsafe style runs the death test in a fresh process, which the server's and socket's
    // threads need.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with the event count minus one, so exit code 0 means only "connected" was
    // recorded and the exit did not wait for the blocked receive.
    EXPECT_EXIT(
        {
            LocalServer server([](Connection& connection) { connection.WaitForStop(); });
            auto recorder = std::make_shared<Recorder>();
            auto socket = net::Socket::New("stream");
            socket->ConnectAsync("127.0.0.1", server.Port(), recorder);
            PollUntil([&] { return socket->IsConnected(); });
            socket->ReceiveAsync(std::make_shared<net::DataBuffer>(8), 0, 8, recorder);
            socket.reset();  // only the poll still knows the socket, as at the end of a run
            asyncevent::UpdateAsyncEvents();
            std::exit(static_cast<int>(recorder->events.size()) - 1);  // the receive is still blocked
        },
        testing::ExitedWithCode(0), "");
}

TEST(SocketDeathTest, RuntimeErrors) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Any protocol name other than "stream" is rejected.
    EXPECT_RUNTIME_ERROR(net::Socket::New("tcp"), "Illegal socket protocol");
    // A new socket is already registered, so adding it again is an error.
    EXPECT_RUNTIME_ERROR(
        {
            auto socket = net::Socket::New("stream");
            asyncevent::AddAsyncEventSource(socket);
        },
        "Async event source is already active");
    // All 256 connects are queued before any poll can complete one, which overflows the queue.
    EXPECT_RUNTIME_ERROR(
        {
            auto socket = net::Socket::New("stream");
            auto recorder = std::make_shared<Recorder>();
            for (int i = 0; i < 256; ++i) socket->ConnectAsync("no-such-host.invalid", 1, recorder);
        },
        "AsyncQueue queue overflow!");
    // With the soft limit on open files set to 0, the socket cannot be opened.
    EXPECT_RUNTIME_ERROR(
        {
            rlimit none{};
            getrlimit(RLIMIT_NOFILE, &none);
            none.rlim_cur = 0;
            setrlimit(RLIMIT_NOFILE, &none);
            net::Socket::New("stream");
        },
        "Socket open failed");
}

}  // namespace
