// The receive side of an HTTP/1.0 exchange. Bytes arrive in one read buffer; the reader splits
// them into the status line, the header lines (reassembled across receives) and the body, which
// runs until the server closes, and says where the next receive goes or that the response has
// ended. A response is bounded: a header line must fit the buffer, and a server that sends more
// than kMaxResponseBytes in all ends the exchange with no body.
#pragma once

#include <optional>

#include "net/DataBuffer.h"
#include "runtime/Stack.h"

namespace net {

class HttpResponseReader {
public:
    static constexpr int kMaxResponseBytes = 1 << 20;

    struct Next {
        bool ended;  // the response is complete or abandoned; no further receive
        int offset;  // where the next receive writes into the buffer
        int count;   // how many bytes it may write
    };

    explicit HttpResponseReader(DataBuffer& buffer) : buffer_(buffer) {}

    // count bytes arrived at offset; the buffer holds the unfinished header line before them.
    // A count of 0 (the server closed) or below (the receive failed) ends the response, and so
    // does a range outside the buffer.
    Next OnReceived(int offset, int count);

    // -1 until a valid status line was read.
    int Status() const { return status_; }
    // The body decoded chunk by chunk from UTF-8, or "" when no valid status line arrived.
    rt::String Text() const;
    const rt::StringStack& Headers() const { return headers_; }
    int BytesReceived() const { return bytesReceived_; }

private:
    Next ScanHeader(int offset, int count);
    Next EndHeader(int bodyStart, int end);
    void PushBody(int offset, int count);
    Next ReceiveAt(int offset) const { return {false, offset, buffer_.Length() - offset}; }
    static Next End() { return {true, 0, 0}; }

    DataBuffer& buffer_;
    int status_ = -1;
    rt::StringStack headers_;
    std::optional<rt::StringStack> body_;
    int bytesReceived_ = 0;
    int totalBytes_ = 0;
};

}  // namespace net
