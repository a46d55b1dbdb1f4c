/*
 * Socket operations run in two phases: ExecuteUnsafe makes the blocking system call and stores its
 * result in the op, and Complete later hands that result with the socket to the receiver. Each op
 * holds shared pointers to the socket handle, the data buffer and the receiver, so they stay alive
 * for as long as the op does.
 */
#include "net/AsyncOps.h"

#include "net/Socket.h"

namespace net {

namespace {
// Longer host texts are not looked up at all.
constexpr size_t kMaxHostLength = 1023;
}  // namespace

AsyncConnectOp::AsyncConnectOp(std::shared_ptr<VoSocket> handle, std::string host, int port,
                               std::shared_ptr<IOnConnectComplete> receiver)
    : handle_(std::move(handle)), host_(std::move(host)), port_(port), receiver_(std::move(receiver)) {}

void AsyncConnectOp::ExecuteUnsafe() {
    // An empty host or one over 1023 characters fails without a lookup; otherwise the result is
    // what ConnectSocket reports.
    result_ = !host_.empty() && host_.size() <= kMaxHostLength &&
              sys::ConnectSocket(handle_->Handle(), host_, port_);
}

void AsyncConnectOp::Complete(Socket& socket) {
    // A socket closed while the connect was under way stays closed.
    bool connected = result_ && socket.IsOpen();
    if (connected) socket.MarkConnected();
    receiver_->OnConnectComplete(connected, socket);
}

AsyncSocketIoOp::AsyncSocketIoOp(std::shared_ptr<VoSocket> handle, std::shared_ptr<DataBuffer> data, int offset,
                                 int count)
    : handle_(std::move(handle)), data_(std::move(data)), offset_(offset), count_(data_->Clamp(offset, count)) {
    // When no bytes remain, the offset is reset to 0 as well.
    if (count_ == 0) offset_ = 0;
}

AsyncSendOp::AsyncSendOp(std::shared_ptr<VoSocket> handle, std::shared_ptr<DataBuffer> data, int offset, int count,
                         std::shared_ptr<IOnSendComplete> receiver)
    : AsyncSocketIoOp(std::move(handle), std::move(data), offset, count), receiver_(std::move(receiver)) {}

// The returned count replaces the requested one, so Complete reports what the system call did.
void AsyncSendOp::ExecuteUnsafe() { count_ = sys::SendSocket(handle_->Handle(), Bytes(), count_); }

void AsyncSendOp::Complete(Socket& socket) { receiver_->OnSendComplete(*data_, offset_, count_, socket); }

AsyncReceiveOp::AsyncReceiveOp(std::shared_ptr<VoSocket> handle, std::shared_ptr<DataBuffer> data, int offset,
                               int count, std::shared_ptr<IOnReceiveComplete> receiver)
    : AsyncSocketIoOp(std::move(handle), std::move(data), offset, count), receiver_(std::move(receiver)) {}

void AsyncReceiveOp::ExecuteUnsafe() { count_ = sys::ReceiveSocket(handle_->Handle(), Bytes(), count_); }

void AsyncReceiveOp::Complete(Socket& socket) { receiver_->OnReceiveComplete(*data_, offset_, count_, socket); }

}  // namespace net
