/*
 * Runs a loopback TCP server whose one background thread accepts connections one at a time and
 * hands each to the test's handler before closing it. Connections share the server's mutex to
 * record the last request and to wait for Stop, which sets the flag under that mutex, wakes the
 * waiters and joins the thread.
 */
#include "LocalServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nettest {

namespace {

// Binding port 0 lets the system pick a free port, which getsockname reads back.
int Listen(int& port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd, 16);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

std::string Connection::ReadRequest() {
    std::string request;
    char block[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = recv(fd_, block, sizeof block, 0);
        // End of file, an error or the 10 s receive timeout set in Serve all end the read.
        if (n <= 0) break;
        request.append(block, static_cast<size_t>(n));
    }
    std::lock_guard lock(server_.mutex_);
    server_.lastRequest_ = request;
    return request;
}

bool Connection::Send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a closed peer an error here instead of a SIGPIPE that would end the
        // test process.
        ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

void Connection::WaitForStop() {
    std::unique_lock lock(server_.mutex_);
    server_.stopped_.wait(lock, [this] { return server_.stopping_.load(); });
}

LocalServer::LocalServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = Listen(port_);
    thread_ = std::thread([this] { Serve(); });
}

LocalServer::~LocalServer() { Stop(); }

void LocalServer::Stop() {
    {
        // Set under the mutex so that a handler between checking the flag and waiting cannot miss
        // the notification.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) close(listener_);
    listener_ = -1;
}

std::string LocalServer::LastRequest() {
    std::lock_guard lock(mutex_);
    return lastRequest_;
}

void LocalServer::Serve() {
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        // The 20 ms poll lets the loop see stopping_ even when no connection arrives.
        if (poll(&waiting, 1, 20) <= 0) continue;
        int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++accepted_;
        timeval timeout{10, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        Connection connection(fd, *this);
        handler_(connection);
        close(fd);
    }
}

int UnusedPort() {
    int port = 0;
    int fd = Listen(port);
    close(fd);
    return port;
}

}  // namespace nettest
