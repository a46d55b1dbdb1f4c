#include "HttpServer.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "RequestHead.h"

namespace scoreserver {

namespace {

// After an answer to a request that sent more than its head, the rest is read and dropped for
// a moment so that closing does not reset the connection before the client has read the answer.
constexpr int kDrainMillis = 1000;
constexpr size_t kMaxDrainBytes = 1 << 16;

std::atomic<int> gSignalStopEvent{-1};

std::int64_t MonotonicMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string Timestamp() {
    using namespace std::chrono;
    auto now = floor<seconds>(system_clock::now());
    auto day = floor<days>(now);
    year_month_day date{day};
    hh_mm_ss time{now - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

// The request line up to the query, for the log.
std::string LoggedRequestLine(const std::string& bytes) {
    std::string line = bytes.substr(0, std::min(bytes.find_first_of("?\r\n"), size_t{80}));
    return line.empty() ? "-" : line;
}

// A client's bytes never reach the log as they are: one line, printable characters only.
std::string Printable(std::string line) {
    for (char& c : line)
        if (c < 32 || c > 126) c = '.';
    return line;
}

std::string PeerName(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = "?";
    if (address.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    else if (address.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
    return text;
}

std::runtime_error SystemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

int Listen(const ServerConfig& config) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string where = config.bind + " port " + std::to_string(config.port);
    if (getaddrinfo(config.bind.c_str(), std::to_string(config.port).c_str(), &hints, &found) != 0 || !found)
        throw std::runtime_error("not a numeric address: " + config.bind);
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> address(found, &freeaddrinfo);
    int fd = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) throw SystemError("socket");
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(fd, found->ai_addr, found->ai_addrlen) != 0 || listen(fd, SOMAXCONN) != 0) {
        std::runtime_error error = SystemError("cannot listen on " + where);
        close(fd);
        throw error;
    }
    return fd;
}

int BoundPort(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6&>(address).sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in&>(address).sin_port);
}

void OnStopSignal(int) {
    int fd = gSignalStopEvent.load();
    std::uint64_t one = 1;
    if (fd >= 0) [[maybe_unused]]
        ssize_t written = write(fd, &one, sizeof one);
}

}  // namespace

bool HttpServer::Later(const Deadline& a, const Deadline& b) { return a.atMillis > b.atMillis; }

struct HttpServer::Connection {
    enum class Phase { Reading, Writing, Draining };
    int fd = -1;
    std::uint64_t serial = 0;
    std::string peer;
    std::int64_t deadline = 0;
    Phase phase = Phase::Reading;
    std::string in;
    std::string out;
    size_t sent = 0;
    size_t drained = 0;
    bool drainAfterWrite = false;
};

HttpServer::HttpServer(const ServerConfig& config, Handler handler, Log log)
    : config_(config), handler_(std::move(handler)), log_(std::move(log)) {
    listener_ = Listen(config_);
    port_ = BoundPort(listener_);
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    stopEvent_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (epoll_ < 0 || stopEvent_ < 0) throw SystemError("epoll");
    for (int fd : {listener_, stopEvent_}) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
    }
}

HttpServer::~HttpServer() {
    int expected = stopEvent_;
    gSignalStopEvent.compare_exchange_strong(expected, -1);
    while (!connections_.empty()) Close(connections_.begin()->first);
    for (int fd : {listener_, epoll_, stopEvent_})
        if (fd >= 0) close(fd);
}

void HttpServer::Stop() {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(stopEvent_, &one, sizeof one);
}

void HttpServer::StopOnSignals() {
    gSignalStopEvent.store(stopEvent_);
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

void HttpServer::Run() {
    epoll_event events[64];
    for (;;) {
        int count = epoll_wait(epoll_, events, 64, MillisToNextDeadline());
        if (count < 0 && errno != EINTR) throw SystemError("epoll_wait");
        for (int i = 0; i < count; ++i) {
            int fd = events[i].data.fd;
            if (fd == stopEvent_) return;
            if (fd == listener_)
                AcceptAll();
            else
                OnEvent(fd, events[i].events);
        }
        ExpireOverdue();
    }
}

void HttpServer::AcceptAll() {
    for (;;) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        int fd = accept4(listener_, reinterpret_cast<sockaddr*>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;  // none left, or out of descriptors: the backlog waits for the next round
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        c->serial = nextSerial_++;
        c->peer = PeerName(address);
        c->deadline = MonotonicMillis() + config_.timeoutMillis;
        Connection& connection = *c;
        connections_[fd] = std::move(c);
        deadlines_.push_back({connection.deadline, fd, connection.serial});
        std::push_heap(deadlines_.begin(), deadlines_.end(), Later);
        Watch(connection, EPOLLIN);
        if (connections_.size() > static_cast<size_t>(config_.maxConnections))
            Respond(connection, {503, "Service Unavailable\n", "too many connections"}, true);
    }
}

void HttpServer::Watch(const Connection& c, std::uint32_t events) {
    epoll_event event{};
    event.events = events;
    event.data.fd = c.fd;
    if (epoll_ctl(epoll_, EPOLL_CTL_MOD, c.fd, &event) != 0) epoll_ctl(epoll_, EPOLL_CTL_ADD, c.fd, &event);
}

void HttpServer::OnEvent(int fd, std::uint32_t events) {
    auto found = connections_.find(fd);
    if (found == connections_.end()) return;
    Connection& c = *found->second;
    switch (c.phase) {
        case Connection::Phase::Reading: return ReadRequest(c);
        case Connection::Phase::Writing: return Write(c);
        case Connection::Phase::Draining: return (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) ? Drain(c) : void();
    }
}

void HttpServer::ReadRequest(Connection& c) {
    char buffer[4096];
    for (;;) {
        ssize_t count = recv(c.fd, buffer, sizeof buffer, 0);
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (count <= 0) return Close(c.fd);  // gone before a whole head arrived
        c.in.append(buffer, static_cast<size_t>(count));
        if (size_t length = HeadLength(c.in)) {
            Reply reply = handler_(std::string_view(c.in).substr(0, length));
            return Respond(c, reply, c.in.size() > length);
        }
        if (c.in.size() > kMaxHeadBytes)
            return Respond(c, {431, "Request Header Fields Too Large\n", "head too long"}, true);
    }
}

void HttpServer::Respond(Connection& c, const Reply& reply, bool drain) {
    LogRequest(c, reply);
    c.out = ResponseBytes(reply);
    c.phase = Connection::Phase::Writing;
    c.drainAfterWrite = drain;
    Write(c);
}

void HttpServer::Write(Connection& c) {
    while (c.sent < c.out.size()) {
        ssize_t count = send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Watch(c, EPOLLOUT);
        if (count <= 0) return Close(c.fd);
        c.sent += static_cast<size_t>(count);
    }
    if (!c.drainAfterWrite) return Close(c.fd);
    shutdown(c.fd, SHUT_WR);
    c.phase = Connection::Phase::Draining;
    c.deadline = std::min(c.deadline, MonotonicMillis() + kDrainMillis);
    deadlines_.push_back({c.deadline, c.fd, c.serial});
    std::push_heap(deadlines_.begin(), deadlines_.end(), Later);
    Watch(c, EPOLLIN);
}

void HttpServer::Drain(Connection& c) {
    char buffer[4096];
    for (;;) {
        ssize_t count = recv(c.fd, buffer, sizeof buffer, 0);
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        c.drained += static_cast<size_t>(std::max<ssize_t>(count, 0));
        if (count <= 0 || c.drained > kMaxDrainBytes) return Close(c.fd);
    }
}

void HttpServer::Close(int fd) {
    epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    close(fd);
    connections_.erase(fd);
    // Entries of closed connections leave the heap only when due; under a steady stream of short
    // requests they would pile up for a whole timeout, so the heap is rebuilt from the live ones.
    if (deadlines_.size() > 4 * connections_.size() + 1024) {
        deadlines_.clear();
        for (const auto& [open, c] : connections_) deadlines_.push_back({c->deadline, open, c->serial});
        std::make_heap(deadlines_.begin(), deadlines_.end(), Later);
    }
}

void HttpServer::ExpireOverdue() {
    std::int64_t now = MonotonicMillis();
    while (!deadlines_.empty() && deadlines_.front().atMillis <= now) {
        Deadline due = deadlines_.front();
        std::pop_heap(deadlines_.begin(), deadlines_.end(), Later);
        deadlines_.pop_back();
        auto found = connections_.find(due.fd);
        if (found == connections_.end() || found->second->serial != due.serial || found->second->deadline > now)
            continue;
        Connection& c = *found->second;
        if (c.phase == Connection::Phase::Reading) {
            // One try at telling the client; a client that reads nothing gets nothing more.
            LogRequest(c, {408, "", "no complete request in time"});
            std::string bytes = ResponseBytes({408, "Request Timeout\n", ""});
            [[maybe_unused]] ssize_t sent = send(c.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        Close(c.fd);
    }
}

int HttpServer::MillisToNextDeadline() const {
    if (deadlines_.empty()) return -1;
    return static_cast<int>(std::clamp<std::int64_t>(deadlines_.front().atMillis - MonotonicMillis() + 1, 0, 60000));
}

void HttpServer::LogRequest(const Connection& c, const Reply& reply) {
    if (log_)
        log_(Timestamp() + " " + c.peer + " \"" + Printable(LoggedRequestLine(c.in)) + "\" " +
             std::to_string(reply.status) + " " + Printable(reply.note));
}

}  // namespace scoreserver
