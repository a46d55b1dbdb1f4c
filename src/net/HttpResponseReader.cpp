#include "net/HttpResponseReader.h"

namespace net {

HttpResponseReader::Next HttpResponseReader::OnReceived(int offset, int count) {
    count = buffer_.Clamp(offset, count);
    if (count == 0) return End();
    totalBytes_ += count;
    if (totalBytes_ > kMaxResponseBytes) {
        // An unbounded answer is no answer: nothing of it is kept.
        body_.reset();
        return End();
    }
    if (body_) {
        PushBody(offset, count);
        return ReceiveAt(0);
    }
    return ScanHeader(offset, count);
}

rt::String HttpResponseReader::Text() const { return body_ ? body_->Join() : rt::String(); }

HttpResponseReader::Next HttpResponseReader::ScanHeader(int offset, int count) {
    int start = 0;
    int end = offset + count;
    const unsigned char* bytes = buffer_.Data();
    for (int p = offset; p < end; ++p) {
        if (bytes[p] != '\n') continue;
        rt::String line = buffer_.PeekString(start, p - start, "ascii").Trim();
        if (line.Length() == 0) return EndHeader(p + 1, end);
        headers_.Push(line);
        start = p + 1;
    }
    int remaining = end - start;
    if (remaining == buffer_.Length()) return End();  // a header line longer than the buffer
    if (start > 0) buffer_.CopyBytes(start, buffer_, 0, remaining);
    return ReceiveAt(remaining);
}

// The blank line after the header: the first line must be a status line "HTTP/x code reason".
HttpResponseReader::Next HttpResponseReader::EndHeader(int bodyStart, int end) {
    if (headers_.Length() == 0) return End();
    rt::Array<rt::String> pieces = headers_.Get(0).ToUpper().Split(" ");
    if (pieces.Length() <= 2 || !pieces[0].StartsWith("HTTP/")) return End();
    status_ = pieces[1].ToInt();
    body_.emplace();
    if (bodyStart < end) PushBody(bodyStart, end - bodyStart);
    return ReceiveAt(0);
}

void HttpResponseReader::PushBody(int offset, int count) {
    bytesReceived_ += count;
    body_->Push(buffer_.PeekString(offset, count, "utf8"));
}

}  // namespace net
