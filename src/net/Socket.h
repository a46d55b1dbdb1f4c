// A socket whose connect, send and receive run on worker threads, one per direction, and whose
// completions arrive on the main thread during the poll of asynchronous events. A socket is an
// event source from its creation until it is closed and every operation on it is completed.
#pragma once

#include <memory>

#include "net/AsyncEvent.h"
#include "net/AsyncOps.h"
#include "net/AsyncQueue.h"
#include "runtime/String.h"

namespace net {

class Socket final : public asyncevent::IAsyncEventSource, public std::enable_shared_from_this<Socket> {
    struct Passkey {};

public:
    enum Protocol { kStream = 1, kServer = 2, kDatagram = 3 };

    // protocol: "stream", "server" or "datagram"; anything else is a runtime error, and so is
    // a socket the operating system refuses.
    static std::shared_ptr<Socket> New(const rt::String& protocol);
    Socket(Passkey, int protocol, int handle);

    // Only on an open socket that is neither connected nor listening; otherwise nothing happens
    // and no completion follows.
    void ConnectAsync(const rt::String& host, int port, std::shared_ptr<IOnConnectComplete> receiver);
    // Only on a connected socket; otherwise nothing happens and no completion follows.
    void SendAsync(std::shared_ptr<DataBuffer> data, int offset, int count, std::shared_ptr<IOnSendComplete> receiver);
    void ReceiveAsync(std::shared_ptr<DataBuffer> data, int offset, int count,
                      std::shared_ptr<IOnReceiveComplete> receiver);
    // Ends the connection at once; operations still in flight complete with what they got.
    void Close();

    int Protocol() const { return protocol_; }
    bool IsOpen() const { return state_ & kOpen; }
    bool IsConnected() const { return state_ & kConnected; }
    bool IsListening() const { return state_ & kListening; }

    void UpdateAsyncEvents() override;

private:
    friend class AsyncConnectOp;
    enum StateFlags { kOpen = 1, kConnectDone = 2, kConnected = 4, kListening = 8 };
    void MarkConnected() { state_ |= kConnectDone | kConnected; }

    std::shared_ptr<VoSocket> handle_;
    int protocol_;
    int state_ = kOpen;
    AsyncQueue readQueue_{*this};
    AsyncQueue writeQueue_{*this};
};

}  // namespace net
