// Blocking TCP and UDP calls over operating-system socket handles. The network layer makes these
// calls on its worker threads only; a handle is a plain int, -1 when there is none.
#pragma once

#include <string>

namespace sys {

constexpr int kNoSocket = -1;

// A TCP socket with Nagle's delay switched off, or kNoSocket when the OS refuses one.
int OpenStreamSocket();
int OpenDatagramSocket();

// Resolves host on the calling thread (first IPv4 address) and connects. False when the name
// does not resolve, the port is outside 1..65535 or the connection fails.
bool ConnectSocket(int handle, const std::string& host, int port);

// One send or receive call: the byte count, 0 when the peer closed (receive), -1 on failure.
// A send to a peer that has gone away reports -1 instead of raising SIGPIPE.
int SendSocket(int handle, const unsigned char* bytes, int count);
int ReceiveSocket(int handle, unsigned char* bytes, int count);

// Ends both directions, which wakes a call blocked on the handle in another thread.
void ShutdownSocket(int handle);
void CloseSocket(int handle);

}  // namespace sys
