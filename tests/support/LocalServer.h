// A small TCP server on 127.0.0.1 for the network tests: it listens on an ephemeral port and runs
// a handler, on its own thread, for each connection it accepts. Reads time out after a while, so
// a misbehaving client cannot hang a test.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace nettest {

class LocalServer;

class Connection {
public:
    Connection(int fd, LocalServer& server) : fd_(fd), server_(server) {}
    // Bytes up to and including the first blank line ("\r\n\r\n"), or all until EOF / timeout.
    std::string ReadRequest();
    // False once the client has gone.
    bool Send(const std::string& bytes);
    // Blocks until the test stops the server.
    void WaitForStop();

private:
    int fd_;
    LocalServer& server_;
};

class LocalServer {
public:
    using Handler = std::function<void(Connection&)>;
    explicit LocalServer(Handler handler);
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    int Port() const { return port_; }
    // Ends the accept loop and releases handlers waiting in WaitForStop; joins the thread.
    void Stop();
    int Accepted() const { return accepted_.load(); }
    // The request bytes of the last connection that read one.
    std::string LastRequest();

private:
    friend class Connection;
    void Serve();

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepted_{0};
    std::mutex mutex_;
    std::condition_variable stopped_;
    std::string lastRequest_;
    std::thread thread_;
};

// A local port on which nothing listens.
int UnusedPort();

}  // namespace nettest
