// A fixed-size block of raw bytes through which text and data reach the sockets, with the
// "utf8" and "ascii" text codecs. Every range is clamped to the block, so no call reads or
// writes outside it.
#pragma once

#include <memory>

#include "runtime/Array.h"
#include "runtime/String.h"

namespace net {

class DataBuffer {
public:
    // A block of length bytes, not cleared. A block the allocator cannot supply leaves an empty
    // buffer of length 0, on which every operation does nothing.
    explicit DataBuffer(int length);

    int Length() const { return length_; }
    unsigned char* Data() { return bytes_.get(); }
    const unsigned char* Data() const { return bytes_.get(); }
    // Frees the block early; the buffer is then empty.
    void Discard();

    // The bytes at address .. address + count - 1 as signed values (-128..127).
    rt::Array<int> PeekBytes(int address, int count) const;
    // Copies between buffers or within one; overlapping ranges arrive intact.
    void CopyBytes(int address, DataBuffer& destination, int destinationAddress, int count) const;
    // Writes as much of the encoded text as fits and returns the full encoded length.
    int PokeString(int address, const rt::String& text, const rt::String& encoding = "utf8");
    rt::String PeekString(int address, int count, const rt::String& encoding = "utf8") const;
    rt::String PeekString(int address, const rt::String& encoding) const;

    // How many of count bytes from address lie inside the block (0 when address is outside).
    int Clamp(int address, int count) const;

private:
    std::unique_ptr<unsigned char[]> bytes_;
    int length_ = 0;
};

}  // namespace net
