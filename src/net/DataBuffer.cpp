/*
 * Holds a fixed block of bytes and moves data and text in and out of it by address. Each accessor
 * passes its range through Clamp first, which shrinks the range to the part that lies inside the
 * block. Text is written either UTF-8 encoded or as one byte per code unit. It is read back by
 * decoding the same two ways. Any other encoding name goes to rt::voError.
 */
#include "net/DataBuffer.h"

#include <new>
#include <string_view>
#include <vector>

#include "runtime/Error.h"

namespace net {

namespace {

enum class Encoding { Utf8, Ascii };

Encoding ParseEncoding(const rt::String& name) {
    if (name == "utf8") return Encoding::Utf8;
    if (name == "ascii") return Encoding::Ascii;
    rt::voError("Invalid string encoding:" + name);
}

// Each code unit on its own: 1 byte below 0x80, 2 below 0x800, else 3.
std::vector<unsigned char> EncodeUtf8(const rt::String& text) {
    std::vector<unsigned char> out;
    out.reserve(static_cast<size_t>(text.Length()) * 3);
    for (int i = 0; i < text.Length(); ++i) {
        unsigned unit = static_cast<unsigned>(text[i]);
        if (unit < 0x80) {
            out.push_back(static_cast<unsigned char>(unit));
        } else if (unit < 0x800) {
            // Example: unit 0xE9 gives 0xC0 | 0x03 = 0xC3, then 0x80 | 0x29 = 0xA9.
            out.push_back(static_cast<unsigned char>(0xC0 | (unit >> 6)));
            out.push_back(static_cast<unsigned char>(0x80 | (unit & 0x3F)));
        } else {
            out.push_back(static_cast<unsigned char>(0xE0 | ((unit >> 12) & 0x0F)));
            out.push_back(static_cast<unsigned char>(0x80 | ((unit >> 6) & 0x3F)));
            out.push_back(static_cast<unsigned char>(0x80 | (unit & 0x3F)));
        }
    }
    return out;
}

}  // namespace

DataBuffer::DataBuffer(int length) {
    if (length <= 0) return;
    bytes_.reset(new (std::nothrow) unsigned char[static_cast<size_t>(length)]);
    if (bytes_) length_ = length;
}

void DataBuffer::Discard() {
    bytes_.reset();
    length_ = 0;
}

int DataBuffer::Clamp(int address, int count) const {
    // An address equal to length_ is accepted and yields 0. Example: with length 10, address 8 and
    // count 5 give 2, while address 11 or count 0 give 0.
    if (address < 0 || address > length_ || count <= 0) return 0;
    return count < length_ - address ? count : length_ - address;
}

rt::Array<int> DataBuffer::PeekBytes(int address, int count) const {
    int n = Clamp(address, count);
    rt::Array<int> values(n);
    // The cast to signed char makes a byte 0xFF come out as -1.
    for (int i = 0; i < n; ++i) values[i] = static_cast<signed char>(bytes_[static_cast<size_t>(address + i)]);
    return values;
}

void DataBuffer::CopyBytes(int address, DataBuffer& destination, int destinationAddress, int count) const {
    // The count is clamped first against the source, then against the destination. Example: a
    // source of length 10 at address 6 with count 8 gives 4, and a destination of length 5 at
    // address 2 cuts that to 3.
    int n = destination.Clamp(destinationAddress, Clamp(address, count));
    if (n == 0) return;
    const unsigned char* from = bytes_.get() + address;
    unsigned char* to = destination.bytes_.get() + destinationAddress;
    // Forwards when moving towards the start, backwards otherwise, so that an overlapping range
    // in the same buffer is never overwritten before it is read.
    if (address >= destinationAddress) {
        for (int i = 0; i < n; ++i) to[i] = from[i];
    } else {
        for (int i = n - 1; i >= 0; --i) to[i] = from[i];
    }
}

int DataBuffer::PokeString(int address, const rt::String& text, const rt::String& encoding) {
    if (ParseEncoding(encoding) == Encoding::Ascii) {
        int n = Clamp(address, text.Length());
        // Only the low byte of each unit is kept. Returning the full text length lets a caller see
        // that the text did not fit.
        for (int i = 0; i < n; ++i) bytes_[static_cast<size_t>(address + i)] = static_cast<unsigned char>(text[i] & 0xFF);
        return text.Length();
    }
    std::vector<unsigned char> encoded = EncodeUtf8(text);
    int total = static_cast<int>(encoded.size());
    int n = Clamp(address, total);
    for (int i = 0; i < n; ++i) bytes_[static_cast<size_t>(address + i)] = encoded[static_cast<size_t>(i)];
    // total can exceed what was written. Example: 5 encoded bytes at address 8 of a 10-byte block
    // write 2 bytes and return 5.
    return total;
}

rt::String DataBuffer::PeekString(int address, int count, const rt::String& encoding) const {
    Encoding codec = ParseEncoding(encoding);
    int n = Clamp(address, count);
    if (n == 0) return rt::String();
    const unsigned char* from = bytes_.get() + address;
    if (codec == Encoding::Utf8)
        return rt::String::FromUtf8(std::string_view(reinterpret_cast<const char*>(from), static_cast<size_t>(n)));
    std::vector<char16_t> units(from, from + n);
    return rt::String(units.data(), n);
}

rt::String DataBuffer::PeekString(int address, const rt::String& encoding) const {
    // Reads to the end of the block. An address past the end gives a negative count, which Clamp
    // turns into an empty string.
    return PeekString(address, length_ - address, encoding);
}

}  // namespace net
