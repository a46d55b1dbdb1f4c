#include "net/HttpRequest.h"

#include <algorithm>
#include <limits>

namespace net {

namespace {

// Request lines go out as 8-bit text: a control character or a unit above 0xFF (whose low byte
// may be a line feed) could end a line early and inject header lines.
bool IsSafeLine(const rt::String& line) {
    for (int i = 0; i < line.Length(); ++i)
        if (line[i] < 0x20 || line[i] > 0xFF) return false;
    return true;
}

}  // namespace

HttpRequest::HttpRequest()
    : writeBuffer_(std::make_shared<DataBuffer>(kWriteBufferSize)),
      readBuffer_(std::make_shared<DataBuffer>(kReadBufferSize)) {}

HttpRequest::HttpRequest(const rt::String& method, const rt::String& url, IOnHttpRequestComplete* receiver,
                         PathForm pathForm)
    : HttpRequest() {
    Open(method, url, receiver, pathForm);
}

void HttpRequest::Open(const rt::String& method, const rt::String& url, IOnHttpRequestComplete* receiver,
                       PathForm pathForm) {
    method_ = method;
    url_.emplace(url, "http", 80);
    receiver_ = receiver;
    body_.reset();
    bodyLength_ = 0;
    responseText_ = rt::String();
    reader_.emplace(*readBuffer_);
    header_.Clear();
    rt::String before = pathForm == PathForm::SlashBefore ? " /" : " ";
    header_.Push(method + before + url_->FullPath() + " HTTP/1.0");
    header_.Push("Host: " + url_->Domain());
}

void HttpRequest::AddHeader(const rt::String& name, const rt::String& value) {
    header_.Push(name + ": " + value);
}

std::optional<rt::String> HttpRequest::ResponseHeader(const rt::String& name) const {
    if (Status() <= 0) return std::nullopt;
    const rt::StringStack& lines = reader_->Headers();
    rt::String wanted = name.ToUpper() + ":";
    // Line 0 is the status line.
    for (int i = 1; i < lines.Length(); ++i) {
        const rt::String& line = lines.Get(i);
        if (line.Slice(0, wanted.Length()).ToUpper() == wanted) return line.Slice(wanted.Length()).Trim();
    }
    return std::nullopt;
}

void HttpRequest::Send() {
    if (!url_) return;
    socket_ = Socket::New("stream");
    socket_->ConnectAsync(url_->Domain(), url_->Port(), shared_from_this());
}

void HttpRequest::Send(const rt::String& body, const rt::String& contentType, const rt::String& encoding) {
    body_ = std::make_shared<DataBuffer>(body.Length() * 3);
    bodyLength_ = body_->PokeString(0, body, encoding);
    SendWithBody(contentType);
}

void HttpRequest::Send(std::span<const std::uint8_t> body, const rt::String& contentType) {
    bool fits = body.size() <= static_cast<size_t>(std::numeric_limits<int>::max());
    body_ = std::make_shared<DataBuffer>(fits ? static_cast<int>(body.size()) : 0);
    // A buffer the allocator could not supply is empty.
    bodyLength_ = fits && static_cast<size_t>(body_->Length()) == body.size() ? body_->Length() : -1;
    if (bodyLength_ > 0) std::copy(body.begin(), body.end(), body_->Data());
    SendWithBody(contentType);
}

void HttpRequest::SendWithBody(const rt::String& contentType) {
    if (contentType.Length() > 0) header_.Push("Content-Type: " + contentType);
    header_.Push("Content-Length: " + rt::String(bodyLength_));
    Send();
}

// The header lines, each ended by CR LF, and the blank line; "" when they cannot be sent safely.
rt::String HttpRequest::RequestText() {
    rt::Array<rt::String> lines = header_.ToArray();
    header_.Clear();
    if (bodyLength_ < 0) return rt::String();
    for (const rt::String& line : lines)
        if (!IsSafeLine(line)) return rt::String();
    rt::StringStack text(lines);
    text.Push("");
    text.Push("");
    return text.Join("\r\n");
}

void HttpRequest::OnConnectComplete(bool connected, Socket& /*source*/) {
    rt::String text = connected ? RequestText() : rt::String();
    if (text.Length() == 0 || text.Length() > writeBuffer_->Length()) {
        Finish();
        return;
    }
    int count = writeBuffer_->PokeString(0, text, "ascii");
    auto self = shared_from_this();
    socket_->SendAsync(writeBuffer_, 0, count, self);
    socket_->ReceiveAsync(readBuffer_, 0, readBuffer_->Length(), self);
}

// The body, if any, follows the header in sends of its own, each going on where the one before
// stopped; a header sent in part is not retried.
void HttpRequest::OnSendComplete(DataBuffer& data, int offset, int count, Socket& /*source*/) {
    int next = &data == body_.get() ? offset + count : 0;
    if (count <= 0 || !body_ || next >= bodyLength_ || !socket_->IsConnected()) return;
    socket_->SendAsync(body_, next, bodyLength_ - next, shared_from_this());
}

void HttpRequest::OnReceiveComplete(DataBuffer& /*data*/, int offset, int count, Socket& /*source*/) {
    HttpResponseReader::Next next = reader_->OnReceived(offset, count);
    if (next.ended) {
        Finish();
        return;
    }
    socket_->ReceiveAsync(readBuffer_, next.offset, next.count, shared_from_this());
}

void HttpRequest::Finish() {
    socket_->Close();
    responseText_ = reader_->Text();
    if (receiver_) receiver_->OnHttpRequestComplete(*this);
}

}  // namespace net
