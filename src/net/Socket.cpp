/*
 * Creates sockets, registers them as event sources, and turns connect, send and receive calls into
 * operations on two queues. Connect and receive share the read queue, and sends use the write
 * queue. Close shuts the handle down and clears the state. Each poll completes both queues and
 * removes a closed socket once both are idle.
 */
#include "net/Socket.h"

#include "runtime/Error.h"
#include "sys/Socket.h"

namespace net {

namespace {

int ParseProtocol(const rt::String& protocol) {
    if (protocol == "stream") return Socket::kStream;
    if (protocol == "server") return Socket::kServer;
    if (protocol == "datagram") return Socket::kDatagram;
    rt::voError("Illegal socket protocol");
}

}  // namespace

std::shared_ptr<Socket> Socket::New(const rt::String& protocol) {
    int kind = ParseProtocol(protocol);
    // A "server" socket opens a stream handle too.
    int handle = kind == kDatagram ? sys::OpenDatagramSocket() : sys::OpenStreamSocket();
    if (handle == sys::kNoSocket) rt::voError("Socket open failed");
    // Passkey is private, so only New can build a Socket, and each one it builds is registered as
    // an event source.
    auto socket = std::make_shared<Socket>(Passkey{}, kind, handle);
    asyncevent::AddAsyncEventSource(socket);
    return socket;
}

Socket::Socket(Passkey, int protocol, int handle) : handle_(std::make_shared<VoSocket>(handle)), protocol_(protocol) {}

void Socket::ConnectAsync(const rt::String& host, int port, std::shared_ptr<IOnConnectComplete> receiver) {
    if (!IsOpen() || IsConnected() || IsListening()) return;
    // Connect shares the read queue, so a receive enqueued after it runs only once the connect has
    // returned, on the same worker.
    readQueue_.Enqueue(std::make_shared<AsyncConnectOp>(handle_, host.ToAscii(), port, std::move(receiver)));
}

void Socket::SendAsync(std::shared_ptr<DataBuffer> data, int offset, int count,
                       std::shared_ptr<IOnSendComplete> receiver) {
    if (!IsConnected()) return;
    writeQueue_.Enqueue(std::make_shared<AsyncSendOp>(handle_, std::move(data), offset, count, std::move(receiver)));
}

void Socket::ReceiveAsync(std::shared_ptr<DataBuffer> data, int offset, int count,
                          std::shared_ptr<IOnReceiveComplete> receiver) {
    if (!IsConnected()) return;
    readQueue_.Enqueue(
        std::make_shared<AsyncReceiveOp>(handle_, std::move(data), offset, count, std::move(receiver)));
}

void Socket::Close() {
    if (handle_) {
        // Operations in flight still hold the handle; it is closed when the last one is done.
        handle_->Shutdown();
        handle_.reset();
    }
    // Clearing every flag, kOpen included, makes later connect, send and receive calls do nothing
    // and lets the next poll remove the socket.
    state_ = 0;
}

void Socket::UpdateAsyncEvents() {
    readQueue_.UpdateAsyncEvents();
    writeQueue_.UpdateAsyncEvents();
    // A closed socket leaves the registry once nothing of it is pending.
    if (!IsOpen() && readQueue_.Idle() && writeQueue_.Idle()) asyncevent::RemoveAsyncEventSource(this);
}

}  // namespace net
