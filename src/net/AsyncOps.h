// The operations a socket queue carries out: each executes once on the queue's worker thread
// (only the blocking call, on data that crosses no thread boundary unprotected) and completes
// once on the main thread, where it calls its receiver. Operations keep their handle, buffer and
// receiver alive until they are completed.
#pragma once

#include <memory>
#include <string>

#include "net/DataBuffer.h"
#include "net/VoSocket.h"

namespace net {

class Socket;

class IOnConnectComplete {
public:
    virtual ~IOnConnectComplete() = default;
    virtual void OnConnectComplete(bool connected, Socket& source) = 0;
};

// count is the call's raw result: the byte count, 0 when the peer closed, -1 on failure.
class IOnSendComplete {
public:
    virtual ~IOnSendComplete() = default;
    virtual void OnSendComplete(DataBuffer& data, int offset, int count, Socket& source) = 0;
};

class IOnReceiveComplete {
public:
    virtual ~IOnReceiveComplete() = default;
    virtual void OnReceiveComplete(DataBuffer& data, int offset, int count, Socket& source) = 0;
};

class AsyncOp {
public:
    virtual ~AsyncOp() = default;
    // Worker thread: the blocking call.
    virtual void ExecuteUnsafe() = 0;
    // Main thread: the result goes to the socket and the receiver.
    virtual void Complete(Socket& socket) = 0;
};

class AsyncConnectOp final : public AsyncOp {
public:
    // host is an 8-bit copy made on the main thread; the worker never touches shared text.
    AsyncConnectOp(std::shared_ptr<VoSocket> handle, std::string host, int port,
                   std::shared_ptr<IOnConnectComplete> receiver);
    void ExecuteUnsafe() override;
    void Complete(Socket& socket) override;

private:
    std::shared_ptr<VoSocket> handle_;
    std::string host_;
    int port_;
    std::shared_ptr<IOnConnectComplete> receiver_;
    bool result_ = false;
};

// A send or receive over buffer bytes offset .. offset + count - 1, the range clamped to the
// buffer when the operation is made.
class AsyncSocketIoOp : public AsyncOp {
protected:
    AsyncSocketIoOp(std::shared_ptr<VoSocket> handle, std::shared_ptr<DataBuffer> data, int offset, int count);
    unsigned char* Bytes() { return data_->Data() + offset_; }

    std::shared_ptr<VoSocket> handle_;
    std::shared_ptr<DataBuffer> data_;
    int offset_;
    int count_;
};

class AsyncSendOp final : public AsyncSocketIoOp {
public:
    AsyncSendOp(std::shared_ptr<VoSocket> handle, std::shared_ptr<DataBuffer> data, int offset, int count,
                std::shared_ptr<IOnSendComplete> receiver);
    void ExecuteUnsafe() override;
    void Complete(Socket& socket) override;

private:
    std::shared_ptr<IOnSendComplete> receiver_;
};

class AsyncReceiveOp final : public AsyncSocketIoOp {
public:
    AsyncReceiveOp(std::shared_ptr<VoSocket> handle, std::shared_ptr<DataBuffer> data, int offset, int count,
                   std::shared_ptr<IOnReceiveComplete> receiver);
    void ExecuteUnsafe() override;
    void Complete(Socket& socket) override;

private:
    std::shared_ptr<IOnReceiveComplete> receiver_;
};

}  // namespace net
