// The server's sockets: one network thread runs an epoll loop over the listening socket and
// every open connection, so a slow or silent client never holds up the others, and database work
// goes to a small pool of worker threads through a bounded queue, so a slow disk never holds up
// accepting and answering. Verifications, which take far longer, have a pool and queue of their
// own, so they never hold up the database work. Each connection carries one request: its head
// (and a POST's body, whose length it must give) is read, bounded in size and time, routed, the
// answer written with "Connection: close" and the connection closed.
//
// No address can crowd out the others: each has a cap on open connections and on its share of
// the memory for bodies and of the verification queue, and when the server is full (its own cap,
// or out of descriptors) a newcomer takes the place of the oldest connection still sending its
// request (head or body) of the address holding the most, or is refused at once. Out of
// descriptors, it stops accepting for a moment instead of spinning on a listening socket it
// cannot serve.
//
// The server's socket, event and signal calls all live in this file's implementation.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Metrics.h"
#include "ScoreService.h"
#include "WorkerPool.h"

struct sockaddr_storage;

namespace scoreserver {

struct ServerConfig {
    std::string bind = "127.0.0.1";  // a numeric IPv4 or IPv6 address
    int port = 8514;                 // 0 picks a free port
    int timeoutMillis = 10000;       // from accepting to the end of the request head
    int maxConnections = 4096;       // lowered to what the descriptor limit allows
    int maxPerAddress = 16;          // per client address (IPv6: per /64); 0 for no per-address caps
    int workers = 2;                 // database worker threads
    int queueLength = 1024;          // requests waiting for a worker before more get 503
    int verifiers = 1;               // verification threads
    int verifyQueueLength = 16;      // verifications waiting before more get 503
    size_t maxBodyBytes = 4 << 20;   // a run upload's body above this is refused 413
    std::string trustedProxy;        // a canonical numeric address, or ""
};

class HttpServer {
public:
    using Handler = std::function<Routed(Request)>;  // called on the network thread
    using Log = std::function<void(const std::string& line)>;

    // Listens at once; throws std::runtime_error when the address cannot be bound.
    HttpServer(const ServerConfig& config, Handler handler, Log log, Metrics& metrics);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    int Port() const { return port_; }
    // How many connections may be open at once, after fitting the descriptor limit.
    int Capacity() const { return capacity_; }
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
    struct Finished {
        int fd;
        std::uint64_t serial;
        Reply reply;
    };
    static bool Later(const Deadline& a, const Deadline& b);

    void AcceptAll();
    void AcceptWithReserve();
    void Admit(int fd, const sockaddr_storage& address, bool outOfDescriptors);
    bool MakeRoomFor(const std::string& group);
    void Reject(int fd, Metrics::Refusal why);
    void PauseAccepting();
    void ResumeAcceptingWhenDue();
    void OnEvent(int fd, std::uint32_t events);
    void ReadRequest(Connection& c);
    void HeadComplete(Connection& c, size_t headLength);
    void ReadBody(Connection& c);
    void Dispatch(Connection& c, size_t headLength);
    bool Post(Connection& c, Routed& routed);
    // How many verifications, waiting and running, one address may hold.
    int VerificationShare() const;
    // Gives back to the connection's address the body bytes and its verification, if it holds one.
    void GiveBack(Connection& c, size_t bodyBytes);
    void OnWorkDone();
    void Drain(Connection& c);
    void Respond(Connection& c, const Reply& reply, bool drain);
    void Write(Connection& c);
    void Watch(const Connection& c, std::uint32_t events);
    void SetDeadline(Connection& c, std::int64_t atMillis);
    void Close(int fd);
    void ExpireOverdue();
    int MillisToNextWake() const;
    void LogRequest(const Connection& c, const Reply& reply);
    void LogRefusals(bool force);

    ServerConfig config_;
    Handler handler_;
    Log log_;
    Metrics& metrics_;
    int capacity_ = 0;
    int listener_ = -1;
    int epoll_ = -1;
    int stopEvent_ = -1;
    int doneEvent_ = -1;
    int reserve_ = -1;  // a spare descriptor, given up to accept and refuse when out of them
    int port_ = 0;
    std::int64_t acceptPausedUntil_ = 0;  // monotonic milliseconds; 0 while accepting
    std::uint64_t nextSerial_ = 0;
    size_t bodyBytesHeld_ = 0;  // what the bodies being read and worked on may take
    std::unordered_map<int, std::unique_ptr<Connection>> connections_;
    // Per client address (IPv6: per /64), its connections' descriptors, oldest first.
    std::unordered_map<std::string, std::list<int>> byAddress_;
    // Per client address (IPv6: per /64; behind a trusted proxy, the forwarded one), what its
    // uploads hold; present while either is above zero.
    struct Share {
        size_t bodyBytes = 0;
        int verifications = 0;
    };
    std::unordered_map<std::string, Share> shares_;
    std::vector<Deadline> deadlines_;  // a min-heap; entries of closed connections are skipped
    std::uint64_t refusalsUnlogged_ = 0;
    std::int64_t nextRefusalLog_ = 0;
    std::mutex doneLock_;
    std::vector<Finished> done_;  // replies from the workers, taken by the network thread
    // Last: their threads go before what they report to.
    std::unique_ptr<WorkerPool> pool_;
    std::unique_ptr<WorkerPool> verifiers_;
};

}  // namespace scoreserver
