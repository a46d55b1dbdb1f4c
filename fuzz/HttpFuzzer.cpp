// Feeds arbitrary bytes, in arbitrary chunks, to the HTTP receive state machine exactly as the
// socket layer would: each chunk lands where the reader asked for the next receive. The reader
// must never read or write outside its buffer, must always say where the next receive goes, and
// its text can never hold more units than body bytes arrived.
//
// Input: one byte choosing the read buffer size (64 << (b % 9) bytes, up to the real 16 KiB),
// then chunks, each a length byte (0 = close now) followed by up to that many bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "net/HttpResponseReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size == 0) return 0;
    net::DataBuffer buffer(64 << (data[0] % 9));
    net::HttpResponseReader reader(buffer);
    net::HttpResponseReader::Next next{false, 0, buffer.Length()};
    size_t at = 1;
    while (!next.ended && at < size) {
        size_t length = data[at++];
        if (length == 0) break;
        length = std::min({length, size - at, static_cast<size_t>(next.count)});
        if (next.offset < 0 || next.count < 0 || next.offset + next.count > buffer.Length()) std::abort();
        std::memcpy(buffer.Data() + next.offset, data + at, length);
        at += length;
        next = reader.OnReceived(next.offset, static_cast<int>(length));
    }
    if (!next.ended && !reader.OnReceived(next.offset, 0).ended) std::abort();
    if (reader.Text().Length() > reader.BytesReceived()) std::abort();
    return 0;
}
