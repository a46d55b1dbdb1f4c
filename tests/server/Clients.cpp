#include "Clients.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace servertest {

namespace {

sockaddr_in Loopback(const std::string& address, int port) {
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(static_cast<uint16_t>(port));
    // Port 0 when binding lets the kernel pick the local port; htons turns the host-order port
    // into network order.
    inet_pton(AF_INET, address.c_str(), &in.sin_addr);
    return in;
}

// A socket bound to `from`, connecting to the server; -1 when no socket could be made.
int Connect(int port, const std::string& from, bool wait) {
    // Without wait the socket is nonblocking, so connect returns EINPROGRESS at once and is
    // accepted; Run later learns from recv whether the connection lives.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (wait ? 0 : SOCK_NONBLOCK), 0);
    if (fd < 0) return -1;
    sockaddr_in local = Loopback(from, 0);
    sockaddr_in server = Loopback("127.0.0.1", port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        (connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0 && errno != EINPROGRESS)) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

Client::Client(int port, const std::string& from) : fd_(Connect(port, from, true)) {
    // The receive timeout makes ReadSome and ReadAll return at most 10 seconds after the last
    // byte, when recv fails.
    connected_ = fd_ >= 0;
    timeval timeout{10, 0};
    if (connected_) setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}

Client::~Client() {
    if (fd_ >= 0) close(fd_);
}

void Client::Send(const std::string& bytes) {
    // send may take only part of the bytes, so it loops; on an error or a closed peer it stops
    // without reporting, and MSG_NOSIGNAL turns a closed peer into an error rather than SIGPIPE.
    for (size_t sent = 0; fd_ >= 0 && sent < bytes.size();) {
        ssize_t count = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0) return;
        sent += static_cast<size_t>(count);
    }
}

std::string Client::ReadSome() {
    char buffer[4096];
    ssize_t count = fd_ < 0 ? -1 : recv(fd_, buffer, sizeof buffer, 0);
    return count > 0 ? std::string(buffer, static_cast<size_t>(count)) : std::string();
}

std::string Client::ReadAll() {
    std::string text;
    char buffer[4096];
    // Ends when the server closes (0) or on a timeout or error (-1).
    for (ssize_t n; fd_ >= 0 && (n = recv(fd_, buffer, sizeof buffer, 0)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    return text;
}

std::string ExchangeFrom(const std::string& from, int port, const std::string& bytes) {
    Client client(port, from);
    client.Send(bytes);
    return client.ReadAll();
}

Flood::Flood(int port, std::vector<std::string> addresses, int perAddress, int seconds)
    : thread_([=, this] { Run(port, addresses, perAddress, seconds); }) {}

Flood::~Flood() {
    // Run checks stop_ once per pass, so the join waits for at most one pass and its 20 ms sleep.
    stop_ = true;
    thread_.join();
}

void Flood::Run(int port, std::vector<std::string> addresses, int perAddress, int seconds) {
    struct Slot {
        std::string from;
        int fd = -1;
        size_t sent = 0;
        std::chrono::steady_clock::time_point retryAt{};
    };
    std::vector<Slot> slots;
    for (const std::string& from : addresses)
        for (int i = 0; i < perAddress; ++i) slots.push_back({from});
    const std::string head = "GET /Scores.php?Game=0514&Score=";
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (auto now = std::chrono::steady_clock::now(); !stop_ && now < end; now = std::chrono::steady_clock::now()) {
        for (Slot& slot : slots) {
            if (slot.fd < 0) {
                if (now < slot.retryAt) continue;
                // Each new connection starts the head again from its first byte; connects_ also
                // counts reconnections.
                slot.fd = Connect(port, slot.from, false);
                slot.sent = 0;
                if (slot.fd >= 0) ++connects_;
                continue;
            }
            char byte;
            ssize_t got = recv(slot.fd, &byte, 1, MSG_DONTWAIT);
            // With no data waiting, EAGAIN means open and silent, and ENOTCONN is a connect still
            // in progress; any byte, a close or another error means the server has answered or
            // dropped it.
            bool open = got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOTCONN);
            // The head has no line end, and 'a' follows it forever, so the head never completes.
            char next = slot.sent < head.size() ? head[slot.sent] : 'a';
            // When the send would block, sent stays the same and the same byte is tried on the
            // next pass.
            if (open && send(slot.fd, &next, 1, MSG_DONTWAIT | MSG_NOSIGNAL) == 1) ++slot.sent;
            if (!open) {
                close(slot.fd);
                slot.fd = -1;
                slot.retryAt = now + std::chrono::milliseconds(200);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (Slot& slot : slots)
        if (slot.fd >= 0) close(slot.fd);
}

// Changes nothing when the soft limit is unlimited or already big enough; otherwise it is capped
// at the hard limit. For example, soft 1024 and hard 2048 with 4096 asked give 2048.
void AllowDescriptors(long descriptors) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < static_cast<rlim_t>(descriptors)) {
        limit.rlim_cur = std::min<rlim_t>(static_cast<rlim_t>(descriptors), limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace servertest
