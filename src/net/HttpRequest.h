// A minimal HTTP/1.0 client: one request, the whole answer body as text, one completion. The
// connect, send and receives run on the socket's workers; every callback, the completion
// included, arrives on the main thread during the poll of asynchronous events.
//
// A request must be owned by a shared_ptr when it is sent: its operations in flight keep it
// alive, so the owner may drop or replace it at any time. The completion receiver is not owned
// and must outlive the request's completion (the game's receiver lives for the whole run).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "net/AsyncOps.h"
#include "net/DataBuffer.h"
#include "net/HttpResponseReader.h"
#include "net/Socket.h"
#include "net/Url.h"
#include "runtime/Stack.h"

namespace net {

class HttpRequest;

class IOnHttpRequestComplete {
public:
    virtual ~IOnHttpRequestComplete() = default;
    virtual void OnHttpRequestComplete(HttpRequest& request) = 0;
};

class HttpRequest final : public IOnConnectComplete,
                          public IOnSendComplete,
                          public IOnReceiveComplete,
                          public std::enable_shared_from_this<HttpRequest> {
public:
    static constexpr int kWriteBufferSize = 4096;
    static constexpr int kReadBufferSize = 16384;

    // How the request line names the URL's path. The score server has always been asked for
    // "//Scores.php", a slash before the path's own, and still expects it; other requests name the
    // path as it is.
    enum class PathForm { SlashBefore, AsIs };

    HttpRequest();
    HttpRequest(const rt::String& method, const rt::String& url, IOnHttpRequestComplete* receiver,
                PathForm pathForm = PathForm::SlashBefore);

    void Open(const rt::String& method, const rt::String& url, IOnHttpRequestComplete* receiver,
              PathForm pathForm = PathForm::SlashBefore);
    // One more header line "name: value" after Host, before Send. A line with a control
    // character in it makes the request fail at its sending, as any unsafe line does.
    void AddHeader(const rt::String& name, const rt::String& value);
    // Connects to the URL's domain and port; the request goes out once connected.
    void Send();
    // The same with a body, sent after the header with Content-Type (when given) and Content-Length.
    void Send(const rt::String& body, const rt::String& contentType, const rt::String& encoding = "utf8");
    // The same with the bytes as they are.
    void Send(std::span<const std::uint8_t> body, const rt::String& contentType);

    // The whole body once complete; "" when the exchange failed before a valid status line.
    const rt::String& ResponseText() const { return responseText_; }
    // -1 until a valid status line was read.
    int Status() const { return reader_ ? reader_->Status() : 0; }
    // The value of the answer's first header field of that name (any case), its blanks around
    // trimmed; none without a valid status line or such a field.
    std::optional<rt::String> ResponseHeader(const rt::String& name) const;

    void OnConnectComplete(bool connected, Socket& source) override;
    void OnSendComplete(DataBuffer& data, int offset, int count, Socket& source) override;
    void OnReceiveComplete(DataBuffer& data, int offset, int count, Socket& source) override;

private:
    rt::String RequestText();
    void SendWithBody(const rt::String& contentType);
    void Finish();

    rt::String method_;
    std::optional<Url> url_;
    IOnHttpRequestComplete* receiver_ = nullptr;
    std::shared_ptr<DataBuffer> body_;
    int bodyLength_ = 0;  // -1: a body too large to hold, so the request is not sent
    rt::String responseText_;
    rt::StringStack header_;  // the request's header lines until it is sent
    std::shared_ptr<Socket> socket_;
    std::shared_ptr<DataBuffer> writeBuffer_;
    std::shared_ptr<DataBuffer> readBuffer_;
    std::optional<HttpResponseReader> reader_;
};

}  // namespace net
