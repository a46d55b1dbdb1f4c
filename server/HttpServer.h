// The server's sockets: one thread runs an epoll loop over the listening socket and every open
// connection, so a slow or silent client never holds up the others. Each connection carries one
// request: its head is read (bounded in size and time), handed to the handler, the answer
// written with "Connection: close" and the connection closed. The server's socket, event and
// signal calls all live in this file's implementation.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ScoreService.h"

namespace scoreserver {

struct ServerConfig {
    std::string bind = "127.0.0.1";  // a numeric IPv4 or IPv6 address
    int port = 8514;                 // 0 picks a free port
    int timeoutMillis = 10000;       // from accepting to the end of the request head
    int maxConnections = 512;        // more at once are answered 503 and closed
};

class HttpServer {
public:
    using Handler = std::function<Reply(std::string_view head)>;
    using Log = std::function<void(const std::string& line)>;

    // Listens at once; throws std::runtime_error when the address cannot be bound.
    HttpServer(const ServerConfig& config, Handler handler, Log log);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    int Port() const { return port_; }
    // Serves until Stop.
    void Run();
    // Safe from any thread and from a signal handler.
    void Stop();
    // SIGINT and SIGTERM stop this server; SIGPIPE is ignored.
    void StopOnSignals();

private:
    struct Connection;
    struct Deadline {
        std::int64_t atMillis;  // on the monotonic clock
        int fd;
        std::uint64_t serial;  // tells a reused descriptor from the connection it expired for
    };
    static bool Later(const Deadline& a, const Deadline& b);

    void AcceptAll();
    void OnEvent(int fd, std::uint32_t events);
    void ReadRequest(Connection& c);
    void Drain(Connection& c);
    void Respond(Connection& c, const Reply& reply, bool drain);
    void Write(Connection& c);
    void Watch(const Connection& c, std::uint32_t events);
    void Close(int fd);
    void ExpireOverdue();
    int MillisToNextDeadline() const;
    void LogRequest(const Connection& c, const Reply& reply);

    ServerConfig config_;
    Handler handler_;
    Log log_;
    int listener_ = -1;
    int epoll_ = -1;
    int stopEvent_ = -1;
    int port_ = 0;
    std::uint64_t nextSerial_ = 0;
    std::unordered_map<int, std::unique_ptr<Connection>> connections_;
    std::vector<Deadline> deadlines_;  // a min-heap; entries of closed connections are skipped
};

}  // namespace scoreserver
