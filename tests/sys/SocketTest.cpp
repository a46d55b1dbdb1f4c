// The blocking socket calls against real servers on 127.0.0.1: what cannot be reached fails
// without a connect, a peer that went away fails a send instead of raising SIGPIPE, and a
// shutdown wakes a receive blocked on another thread.
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "LocalServer.h"
#include "sys/Socket.h"

namespace {

// A connected socket, closed at the end of the test.
class Client {
public:
    explicit Client(int port) {
        if (handle_ != sys::kNoSocket && !sys::ConnectSocket(handle_, "127.0.0.1", port)) {
            sys::CloseSocket(handle_);
            handle_ = sys::kNoSocket;
        }
    }
    ~Client() {
        if (handle_ != sys::kNoSocket) sys::CloseSocket(handle_);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    int Handle() const { return handle_; }

private:
    int handle_ = sys::OpenStreamSocket();
};

}  // namespace

TEST(SysSocketTest, WhatCannotBeReachedIsNotConnected) {
    nettest::LocalServer server([](nettest::Connection&) {});
    int closedPort = [] {
        nettest::LocalServer gone([](nettest::Connection&) {});
        return gone.Port();
    }();
    const std::pair<const char*, int> cases[] = {
        {"127.0.0.1", 0}, {"127.0.0.1", 65536}, {"127.0.0.1", -1}, {"no-such-host.invalid", server.Port()},
        {"", server.Port()}, {"127.0.0.1", closedPort},
    };
    for (auto [host, port] : cases) {
        int handle = sys::OpenStreamSocket();
        ASSERT_NE(handle, sys::kNoSocket);
        EXPECT_FALSE(sys::ConnectSocket(handle, host, port)) << host << ":" << port;
        sys::CloseSocket(handle);
    }
    EXPECT_EQ(server.Accepted(), 0);
}

TEST(SysSocketTest, SendingToAPeerThatLeftFailsWithoutASignal) {
    nettest::LocalServer server([](nettest::Connection&) {});  // closes each connection at once
    Client client(server.Port());
    ASSERT_NE(client.Handle(), sys::kNoSocket);
    unsigned char byte = 0;
    EXPECT_EQ(sys::ReceiveSocket(client.Handle(), &byte, 1), 0);  // the peer's close
    std::string block(4096, 'x');
    int result = 0;
    // The first sends may still be taken by the kernel; once the reset arrives a send fails. A
    // SIGPIPE would end this process instead.
    for (int attempt = 0; attempt < 1000 && result >= 0; ++attempt)
        result = sys::SendSocket(client.Handle(), reinterpret_cast<const unsigned char*>(block.data()),
                                 static_cast<int>(block.size()));
    EXPECT_EQ(result, -1);
}

TEST(SysSocketTest, ShutdownWakesAReceiveBlockedOnAnotherThread) {
    nettest::LocalServer server([](nettest::Connection& connection) { connection.WaitForStop(); });
    Client client(server.Port());
    ASSERT_NE(client.Handle(), sys::kNoSocket);
    auto received = std::async(std::launch::async, [&] {
        unsigned char byte = 0;
        return sys::ReceiveSocket(client.Handle(), &byte, 1);
    });
    // The receive waits for a server that never writes; only the shutdown can end it.
    sys::ShutdownSocket(client.Handle());
    EXPECT_LE(received.get(), 0);
    server.Stop();
}
