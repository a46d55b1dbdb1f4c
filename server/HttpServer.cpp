#include "HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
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
// Accepts per wake-up, so that a connection flood leaves turns for the connections already open.
constexpr int kAcceptBatch = 64;
// Out of descriptors: how long accepting rests before the next try.
constexpr int kAcceptPauseMillis = 100;
// Descriptors kept free of connections: the listener, events, log, and each worker's database
// files (a database, its journal and shared memory, and a temporary file now and then).
constexpr int kSpareDescriptors = 16;
constexpr int kDescriptorsPerWorker = 4;
// A verification holds its own database files and, while it starts a child, five more.
constexpr int kDescriptorsPerVerifier = kDescriptorsPerWorker + 5;
// Request bodies (replays) being read, waiting and being verified take at most this much memory
// at once; an upload beyond it is answered 503 at once.
constexpr size_t kBodyBudgetBytes = 64 << 20;
// One client address (IPv6: one /64) holds at most a quarter of that budget, and at most a quarter
// of the verification queue (HttpServer::VerificationShare), so that however many uploads one
// address sends, three others still find room. Both hold while the per-address limits are on.
constexpr size_t kBodyShareBytes = kBodyBudgetBytes / 4;
constexpr int kRefusalLogMillis = 10000;

std::atomic<int> gSignalStopEvent{-1};

std::int64_t MonotonicMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t MonotonicMillis() { return MonotonicMicros() / 1000; }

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

// The peer's address, an IPv4 one mapped into IPv6 written as IPv4; group: the key its
// connections are counted under.
void PeerNames(const sockaddr_storage& address, std::string& peer, std::string& group) {
    char text[INET6_ADDRSTRLEN] = "?";
    if (address.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    else if (address.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
    group = AddressGroup(text);
    peer = group.ends_with("/64") ? text : group;  // a mapped IPv4 address as IPv4
}

// The address a trusted proxy forwarded: the last one in X-Forwarded-For, which the proxy itself
// appended; nullopt when it is missing or not a numeric address.
std::optional<std::string> ForwardedClient(std::string_view head) {
    std::optional<std::string_view> forwarded = HeaderValue(head, "X-Forwarded-For");
    if (!forwarded) return std::nullopt;
    std::string_view last = forwarded->substr(forwarded->rfind(',') + 1);
    while (!last.empty() && last.front() == ' ') last.remove_prefix(1);
    std::string text(last);
    unsigned char bytes[16];
    char out[INET6_ADDRSTRLEN];
    if (inet_pton(AF_INET, text.c_str(), bytes) == 1 && inet_ntop(AF_INET, bytes, out, sizeof out)) return out;
    if (inet_pton(AF_INET6, text.c_str(), bytes) == 1 && inet_ntop(AF_INET6, bytes, out, sizeof out)) return out;
    return std::nullopt;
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

int CapacityFor(const ServerConfig& config) {
    rlimit limit{};
    int capacity = config.maxConnections;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        auto usable = static_cast<std::int64_t>(limit.rlim_cur) - kSpareDescriptors -
                      kDescriptorsPerWorker * static_cast<std::int64_t>(config.workers) -
                      kDescriptorsPerVerifier * static_cast<std::int64_t>(config.verifiers);
        capacity = static_cast<int>(std::clamp<std::int64_t>(usable, 1, capacity));
    }
    return capacity;
}

// One try at telling a client something; a client that reads nothing gets nothing more.
void SendOnce(int fd, const std::string& bytes) {
    [[maybe_unused]] ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

void SendOnce(int fd, const Reply& reply) { SendOnce(fd, ResponseBytes(reply)); }

// A Content-Length value: decimal digits only, and never more than fits.
std::optional<size_t> ContentLength(std::string_view text) {
    if (text.empty() || text.size() > 12) return std::nullopt;
    size_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<size_t>(c - '0');
    }
    return value;
}

bool SameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

Reply Refusal(int status, std::string note, int retryAfterSeconds = 0) {
    Reply reply{status, std::string(ReasonPhrase(status)) + "\n", std::move(note)};
    reply.retryAfterSeconds = retryAfterSeconds;
    return reply;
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
    enum class Phase { Reading, ReadingBody, Working, Writing, Draining };
    int fd = -1;
    std::uint64_t serial = 0;
    std::string peer;    // the address it connected from
    std::string group;   // what its connections are counted under
    std::string client;  // who the request came from: the peer, or the one a trusted proxy named
    std::string share;   // what the client's uploads are counted under, once its head is complete
    std::list<int>::iterator member;  // its place in byAddress_[group]
    std::int64_t deadline = 0;
    std::int64_t startMicros = 0;  // when accepted, then when its head was complete
    Phase phase = Phase::Reading;
    std::string in;
    size_t searched = 0;  // bytes of in already searched for the end of the head
    size_t headLength = 0;
    size_t bodyLength = 0;  // a POST's Content-Length, counted in bodyBytesHeld_ until it closes
    bool verifying = false;  // counted in its share's verifications until the verdict is in
    std::string out;
    size_t sent = 0;
    size_t drained = 0;
    bool drainAfterWrite = false;
};

HttpServer::HttpServer(const ServerConfig& config, Handler handler, Log log, Metrics& metrics)
    : config_(config), handler_(std::move(handler)), log_(std::move(log)), metrics_(metrics) {
    capacity_ = CapacityFor(config_);
    listener_ = Listen(config_);
    port_ = BoundPort(listener_);
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    stopEvent_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    doneEvent_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    reserve_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (epoll_ < 0 || stopEvent_ < 0 || doneEvent_ < 0) throw SystemError("epoll");
    for (int fd : {listener_, stopEvent_, doneEvent_}) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
    }
    pool_ = std::make_unique<WorkerPool>(static_cast<size_t>(std::max(config_.workers, 1)),
                                         static_cast<size_t>(std::max(config_.queueLength, 1)));
    verifiers_ = std::make_unique<WorkerPool>(static_cast<size_t>(std::max(config_.verifiers, 1)),
                                              static_cast<size_t>(std::max(config_.verifyQueueLength, 1)));
}

HttpServer::~HttpServer() {
    // Both finish the work already queued; its replies are not sent.
    verifiers_.reset();
    pool_.reset();
    int expected = stopEvent_;
    gSignalStopEvent.compare_exchange_strong(expected, -1);
    while (!connections_.empty()) Close(connections_.begin()->first);
    for (int fd : {listener_, epoll_, stopEvent_, doneEvent_, reserve_})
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
        int count = epoll_wait(epoll_, events, 64, MillisToNextWake());
        if (count < 0 && errno != EINTR) throw SystemError("epoll_wait");
        for (int i = 0; i < count; ++i) {
            int fd = events[i].data.fd;
            if (fd == stopEvent_) {
                LogRefusals(true);
                return;
            }
            if (fd == listener_)
                AcceptAll();
            else if (fd == doneEvent_)
                OnWorkDone();
            else
                OnEvent(fd, events[i].events);
        }
        ExpireOverdue();
        ResumeAcceptingWhenDue();
        LogRefusals(false);
    }
}

void HttpServer::AcceptAll() {
    for (int round = 0; round < kAcceptBatch; ++round) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        int fd = accept4(listener_, reinterpret_cast<sockaddr*>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            Admit(fd, address, false);
            continue;
        }
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) return AcceptWithReserve();
        if (errno != ECONNABORTED && errno != EINTR && errno != EPROTO) return;  // EAGAIN: none left
    }
}

void HttpServer::AcceptWithReserve() {
    // The spare descriptor lets waiting clients in one at a time, each to take an idle place or
    // hear 503, rather than wait unanswered in the backlog. Only when even that fails does
    // accepting rest for a moment, instead of spinning on a socket it cannot serve.
    for (int round = 0; round < kAcceptBatch; ++round) {
        if (reserve_ < 0 && (reserve_ = open("/dev/null", O_RDONLY | O_CLOEXEC)) < 0) return PauseAccepting();
        close(reserve_);
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        int fd = accept4(listener_, reinterpret_cast<sockaddr*>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        int error = errno;
        if (fd >= 0) Admit(fd, address, true);
        reserve_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0 && (error == EAGAIN || error == EWOULDBLOCK)) return;
        if (fd < 0 && error != ECONNABORTED && error != EINTR && error != EPROTO) return PauseAccepting();
    }
}

void HttpServer::Admit(int fd, const sockaddr_storage& address, bool outOfDescriptors) {
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    PeerNames(address, c->peer, c->group);
    c->client = c->peer;
    bool proxy = !config_.trustedProxy.empty() && c->peer == config_.trustedProxy;
    auto sameAddress = byAddress_.find(c->group);
    size_t held = sameAddress == byAddress_.end() ? 0 : sameAddress->second.size();
    if (!proxy && config_.maxPerAddress > 0 && held >= static_cast<size_t>(config_.maxPerAddress))
        return Reject(fd, Metrics::Refusal::PerAddress);
    bool full = outOfDescriptors || connections_.size() >= static_cast<size_t>(capacity_);
    if (full && !MakeRoomFor(c->group))
        return Reject(fd, outOfDescriptors ? Metrics::Refusal::Descriptors : Metrics::Refusal::Capacity);
    c->serial = nextSerial_++;
    c->startMicros = MonotonicMicros();
    std::list<int>& members = byAddress_[c->group];
    c->member = members.insert(members.end(), fd);
    Connection& connection = *c;
    connections_[fd] = std::move(c);
    metrics_.Opened();
    SetDeadline(connection, MonotonicMillis() + config_.timeoutMillis);
    Watch(connection, EPOLLIN);
}

bool HttpServer::MakeRoomFor(const std::string& group) {
    auto own = byAddress_.find(group);
    size_t held = own == byAddress_.end() ? 0 : own->second.size();
    auto heaviest = std::max_element(byAddress_.begin(), byAddress_.end(),
                                     [](const auto& a, const auto& b) { return a.second.size() < b.second.size(); });
    // Only an address holding at least two more than the newcomer's gives one up, so two
    // addresses never take turns evicting each other.
    if (heaviest == byAddress_.end() || heaviest->second.size() < held + 2) return false;
    // A connection still sending its request, head or body, has cost the server nothing it cannot
    // take back; one being worked on or answered is left to finish.
    for (int fd : heaviest->second) {
        Connection& c = *connections_.at(fd);
        if (c.phase != Connection::Phase::Reading && c.phase != Connection::Phase::ReadingBody) continue;
        LogRequest(c, {503, "", "connection still sending closed to make room"});
        SendOnce(fd, Refusal(503, "", 1));
        Close(fd);
        return true;
    }
    return false;
}

void HttpServer::Reject(int fd, Metrics::Refusal why) {
    SendOnce(fd, Refusal(503, "", 1));
    close(fd);
    metrics_.Refused(why);
    ++refusalsUnlogged_;
}

void HttpServer::PauseAccepting() {
    if (acceptPausedUntil_ == 0) epoll_ctl(epoll_, EPOLL_CTL_DEL, listener_, nullptr);
    acceptPausedUntil_ = MonotonicMillis() + kAcceptPauseMillis;
}

void HttpServer::ResumeAcceptingWhenDue() {
    if (acceptPausedUntil_ == 0 || MonotonicMillis() < acceptPausedUntil_) return;
    acceptPausedUntil_ = 0;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = listener_;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, listener_, &event);
}

void HttpServer::Watch(const Connection& c, std::uint32_t events) {
    epoll_event event{};
    event.events = events;
    event.data.fd = c.fd;
    if (epoll_ctl(epoll_, EPOLL_CTL_MOD, c.fd, &event) != 0) epoll_ctl(epoll_, EPOLL_CTL_ADD, c.fd, &event);
}

void HttpServer::SetDeadline(Connection& c, std::int64_t atMillis) {
    c.deadline = atMillis;
    deadlines_.push_back({atMillis, c.fd, c.serial});
    std::push_heap(deadlines_.begin(), deadlines_.end(), Later);
}

void HttpServer::OnEvent(int fd, std::uint32_t events) {
    auto found = connections_.find(fd);
    if (found == connections_.end()) return;
    Connection& c = *found->second;
    switch (c.phase) {
        case Connection::Phase::Reading: return ReadRequest(c);
        case Connection::Phase::ReadingBody: return ReadBody(c);
        case Connection::Phase::Working: return;  // not watched meanwhile
        case Connection::Phase::Writing: return Write(c);
        case Connection::Phase::Draining: return (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) ? Drain(c) : void();
    }
}

void HttpServer::ReadRequest(Connection& c) {
    char buffer[4096];
    for (;;) {
        // Never more than one byte past the limit: whether a head is too long does not depend
        // on how its bytes arrive.
        size_t room = std::min(sizeof buffer, kMaxHeadBytes + 1 - c.in.size());
        ssize_t count = recv(c.fd, buffer, room, 0);
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (count <= 0) return Close(c.fd);  // gone before a whole head arrived
        c.in.append(buffer, static_cast<size_t>(count));
        size_t length = HeadLength(c.in, c.searched);
        c.searched = c.in.size();
        if (length > 0 && length <= kMaxHeadBytes) return HeadComplete(c, length);
        if (length > 0 || c.in.size() > kMaxHeadBytes)
            return Respond(c, Refusal(431, "head too long"), true);
    }
}

void HttpServer::HeadComplete(Connection& c, size_t headLength) {
    std::string_view head = std::string_view(c.in).substr(0, headLength);
    if (!config_.trustedProxy.empty() && c.peer == config_.trustedProxy)
        if (std::optional<std::string> forwarded = ForwardedClient(head)) c.client = *forwarded;
    c.share = AddressGroup(c.client);
    if (!head.starts_with("POST ")) return Dispatch(c, headLength);
    // Only a body whose length is known up front is read, and only while the memory it may take
    // is there to take. Every Content-Length must say the same: were a proxy in front to take
    // another of them, the rest of one body would pass for a request of its own.
    std::vector<std::string_view> lengths = HeaderValues(head, "Content-Length");
    if (lengths.empty() || HeaderValue(head, "Transfer-Encoding"))
        return Respond(c, Refusal(411, "no Content-Length"), true);
    bool agree = std::all_of(lengths.begin(), lengths.end(), [&](std::string_view l) { return l == lengths.front(); });
    std::optional<size_t> bytes = ContentLength(lengths.front());
    if (!agree || !bytes) return Respond(c, Refusal(400, "bad or conflicting Content-Length"), true);
    // Only runs are large; any other body (a claim) is no longer than a head may be.
    std::optional<RequestHead> request = ParseRequestHead(head);
    size_t most = request && request->path == "/api/replays" ? config_.maxBodyBytes : kMaxHeadBytes;
    if (*bytes > most) return Respond(c, Refusal(413, "body of " + std::to_string(*bytes) + " bytes"), true);
    auto share = shares_.find(c.share);
    size_t sharedBytes = share == shares_.end() ? 0 : share->second.bodyBytes;
    if (config_.maxPerAddress > 0 && sharedBytes + *bytes > kBodyShareBytes) {
        metrics_.Refused(Metrics::Refusal::AddressShare);
        return Respond(c, Refusal(503, "too many uploads at once from this address", 5), true);
    }
    if (bodyBytesHeld_ + *bytes > kBodyBudgetBytes) {
        metrics_.Refused(Metrics::Refusal::Uploads);
        return Respond(c, Refusal(503, "too many uploads at once", 5), true);
    }
    std::optional<std::string_view> expect = HeaderValue(head, "Expect");
    if (expect && SameWord(*expect, "100-continue") && c.in.size() < headLength + *bytes)
        SendOnce(c.fd, "HTTP/1.1 100 Continue\r\n\r\n");
    bodyBytesHeld_ += *bytes;
    shares_[c.share].bodyBytes += *bytes;
    c.bodyLength = *bytes;
    c.headLength = headLength;
    c.phase = Connection::Phase::ReadingBody;
    c.in.reserve(headLength + *bytes);  // head no longer points into it
    ReadBody(c);
}

void HttpServer::ReadBody(Connection& c) {
    size_t whole = c.headLength + c.bodyLength;
    char buffer[16384];
    while (c.in.size() < whole) {
        ssize_t count = recv(c.fd, buffer, std::min(sizeof buffer, whole - c.in.size()), 0);
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (count <= 0) return Close(c.fd);  // gone before the whole body arrived
        c.in.append(buffer, static_cast<size_t>(count));
    }
    Dispatch(c, c.headLength);
}

void HttpServer::Dispatch(Connection& c, size_t headLength) {
    c.startMicros = MonotonicMicros();
    bool hasBody = c.phase == Connection::Phase::ReadingBody;
    // Bytes past a head without a body are read and dropped after the answer; a body was read
    // to its declared end and no further.
    bool more = !hasBody && c.in.size() > headLength;
    std::string body;
    if (hasBody) {
        body = c.in.substr(headLength, c.bodyLength);
        c.in.resize(headLength);
        c.in.shrink_to_fit();
    }
    std::string_view head = std::string_view(c.in).substr(0, headLength);
    Routed routed = handler_({head, c.client, std::move(body)});
    if (!routed.work) return Respond(c, routed.reply, more);
    if (routed.verification && config_.maxPerAddress > 0) {
        auto share = shares_.find(c.share);
        if (share != shares_.end() && share->second.verifications >= VerificationShare()) {
            metrics_.Refused(Metrics::Refusal::AddressShare);
            return Respond(c, Refusal(503, "verifications of this address at their share", 30), more);
        }
    }
    c.phase = Connection::Phase::Working;
    c.drainAfterWrite = more;
    // Unwatched while a worker has it: a client that resets meanwhile must not wake the loop.
    epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
    if (Post(c, routed)) return;
    if (routed.verification) {
        metrics_.Refused(Metrics::Refusal::VerifyBusy);
        return Respond(c, Refusal(503, "verification queue full", 30), more);
    }
    metrics_.Refused(Metrics::Refusal::Busy);
    Respond(c, Refusal(503, "database queue full", 1), more);
}

bool HttpServer::Post(Connection& c, Routed& routed) {
    bool verification = routed.verification;
    auto job = [this, fd = c.fd, serial = c.serial, verification, work = std::move(routed.work)](size_t worker) {
        if (verification) metrics_.VerificationStarted();
        Finished finished{fd, serial, work(worker)};
        if (verification) metrics_.VerificationEnded();
        {
            std::lock_guard<std::mutex> guard(doneLock_);
            done_.push_back(std::move(finished));
        }
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t written = write(doneEvent_, &one, sizeof one);
    };
    if (!verification) return pool_->TryPost(std::move(job));
    // Counted before it can start, so the gauge never goes below zero.
    metrics_.VerificationQueued(1);
    if (verifiers_->TryPost(std::move(job))) {
        ++shares_[c.share].verifications;
        c.verifying = true;
        return true;
    }
    metrics_.VerificationQueued(-1);
    return false;
}

int HttpServer::VerificationShare() const { return std::max(1, config_.verifyQueueLength / 4); }

void HttpServer::GiveBack(Connection& c, size_t bodyBytes) {
    if (bodyBytes == 0 && !c.verifying) return;
    auto share = shares_.find(c.share);
    share->second.bodyBytes -= bodyBytes;
    if (c.verifying) {
        --share->second.verifications;
        c.verifying = false;
    }
    if (share->second.bodyBytes == 0 && share->second.verifications == 0) shares_.erase(share);
}

void HttpServer::OnWorkDone() {
    std::uint64_t count = 0;
    [[maybe_unused]] ssize_t got = read(doneEvent_, &count, sizeof count);
    std::vector<Finished> finished;
    {
        std::lock_guard<std::mutex> guard(doneLock_);
        finished.swap(done_);
    }
    for (Finished& f : finished) {
        auto found = connections_.find(f.fd);
        if (found == connections_.end() || found->second->serial != f.serial) continue;
        Connection& c = *found->second;
        GiveBack(c, 0);
        // The client gets a whole timeout to read the answer, however long the work took.
        SetDeadline(c, MonotonicMillis() + config_.timeoutMillis);
        Respond(c, f.reply, c.drainAfterWrite);
    }
}

void HttpServer::Respond(Connection& c, const Reply& reply, bool drain) {
    LogRequest(c, reply);
    metrics_.Answered(reply.status, static_cast<double>(MonotonicMicros() - c.startMicros) / 1e6);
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
    SetDeadline(c, std::min(c.deadline, MonotonicMillis() + kDrainMillis));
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
    auto found = connections_.find(fd);
    if (found == connections_.end()) return;
    Connection& c = *found->second;
    if (c.phase != Connection::Phase::Working) epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    close(fd);
    bodyBytesHeld_ -= c.bodyLength;
    GiveBack(c, c.bodyLength);
    auto members = byAddress_.find(c.group);
    members->second.erase(c.member);
    if (members->second.empty()) byAddress_.erase(members);
    connections_.erase(found);
    metrics_.Closed();
    // Entries of closed connections leave the heap only when due; under a steady stream of short
    // requests they would pile up for a whole timeout, so the heap is rebuilt from the live ones.
    if (deadlines_.size() > 4 * connections_.size() + 1024) {
        deadlines_.clear();
        for (const auto& [open, live] : connections_) deadlines_.push_back({live->deadline, open, live->serial});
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
        if (c.phase == Connection::Phase::Working) continue;  // a worker answers it, then it has a new deadline
        if (c.phase == Connection::Phase::Reading || c.phase == Connection::Phase::ReadingBody) {
            Reply timeout = Refusal(408, "no complete request in time");
            LogRequest(c, timeout);
            metrics_.Answered(408, static_cast<double>(MonotonicMicros() - c.startMicros) / 1e6);
            SendOnce(c.fd, timeout);
        }
        Close(c.fd);
    }
}

int HttpServer::MillisToNextWake() const {
    std::int64_t now = MonotonicMillis();
    std::int64_t next = now + 60000;
    if (!deadlines_.empty()) next = std::min(next, deadlines_.front().atMillis + 1);
    if (acceptPausedUntil_ != 0) next = std::min(next, acceptPausedUntil_);
    if (refusalsUnlogged_ > 0) next = std::min(next, nextRefusalLog_);
    return static_cast<int>(std::clamp<std::int64_t>(next - now, 0, 60000));
}

void HttpServer::LogRequest(const Connection& c, const Reply& reply) {
    if (log_)
        log_(Timestamp() + " " + c.client + " \"" + Printable(LoggedRequestLine(c.in)) + "\" " +
             std::to_string(reply.status) + " " + Printable(reply.note));
}

void HttpServer::LogRefusals(bool force) {
    // Refused connections are summed up, not logged one by one: a flood must not fill the disk.
    std::int64_t now = MonotonicMillis();
    if (refusalsUnlogged_ == 0 || (!force && now < nextRefusalLog_)) return;
    if (log_)
        log_(Timestamp() + " refused " + std::to_string(refusalsUnlogged_) +
             " connection(s) at once: too many from one address, or the server full");
    refusalsUnlogged_ = 0;
    nextRefusalLog_ = now + kRefusalLogMillis;
}

}  // namespace scoreserver
