// POSIX implementation of the blocking socket calls.
#include "sys/Socket.h"

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sys {

namespace {

// getaddrinfo, unlike gethostbyname, may run on several threads at once.
bool ResolveIpv4(const std::string& host, int port, sockaddr_in& address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    std::memcpy(&address, found->ai_addr, sizeof address);
    freeaddrinfo(found);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return true;
}

}  // namespace

int OpenStreamSocket() {
    int handle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (handle < 0) return kNoSocket;
    int on = 1;
    setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return handle;
}

int OpenDatagramSocket() {
    int handle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    return handle < 0 ? kNoSocket : handle;
}

bool ConnectSocket(int handle, const std::string& host, int port) {
    // Linux takes a connect to 0.0.0.0 as one to this machine, so an unresolved name must not
    // fall through to a connect at all.
    sockaddr_in address{};
    if (port < 1 || port > 65535 || !ResolveIpv4(host, port, address)) return false;
    return connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

int SendSocket(int handle, const unsigned char* bytes, int count) {
    for (;;) {
        ssize_t n = send(handle, bytes, static_cast<size_t>(count), MSG_NOSIGNAL);
        if (n >= 0 || errno != EINTR) return n < 0 ? -1 : static_cast<int>(n);
    }
}

int ReceiveSocket(int handle, unsigned char* bytes, int count) {
    for (;;) {
        ssize_t n = recv(handle, bytes, static_cast<size_t>(count), 0);
        if (n >= 0 || errno != EINTR) return n < 0 ? -1 : static_cast<int>(n);
    }
}

void ShutdownSocket(int handle) { shutdown(handle, SHUT_RDWR); }

void CloseSocket(int handle) { close(handle); }

}  // namespace sys
