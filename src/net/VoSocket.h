// The operating-system handle of a socket. The socket and every operation in flight on it share
// this object, so the handle is closed only once no worker can still be using it: a handle
// number freed earlier could be reused by a new socket and read by a stale operation.
#pragma once

#include "sys/Socket.h"

namespace net {

class VoSocket {
public:
    explicit VoSocket(int handle) : handle_(handle) {}
    ~VoSocket() { sys::CloseSocket(handle_); }
    VoSocket(const VoSocket&) = delete;
    VoSocket& operator=(const VoSocket&) = delete;

    int Handle() const { return handle_; }
    // Ends both directions; a send or receive blocked on the handle returns.
    void Shutdown() { sys::ShutdownSocket(handle_); }

private:
    int handle_;
};

}  // namespace net
