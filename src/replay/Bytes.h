// The little-endian byte codec of the replay file and its start block: fixed-size numbers,
// LEB128 varints (zigzag for signed ones) and raw bytes, written to a sink and read back with one
// failure flag.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace replay::bytes {

inline std::uint32_t ZigZag(std::int32_t v) {
    return (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31);
}
inline std::int32_t UnZigZag(std::uint32_t v) { return static_cast<std::int32_t>((v >> 1) ^ (0u - (v & 1))); }

// Sinks of a Writer: one counts, so the body is allocated once at its size; one appends.
struct CountingSink {
    std::size_t size = 0;
    void Put(std::uint8_t) { ++size; }
    void Put(const std::uint8_t*, std::size_t n) { size += n; }
};
struct VectorSink {
    std::vector<std::uint8_t>& out;
    void Put(std::uint8_t b) { out.push_back(b); }
    void Put(const std::uint8_t* p, std::size_t n) {
        if (n == 0) return;
        std::size_t at = out.size();
        out.resize(at + n);
        std::memcpy(out.data() + at, p, n);
    }
};

template <class Sink>
class Writer {
public:
    explicit Writer(Sink& sink) : sink_(sink) {}
    void U8(std::uint8_t v) { sink_.Put(v); }
    void U16(std::uint16_t v) { Fixed(v, 2); }
    void U32(std::uint32_t v) { Fixed(v, 4); }
    void U64(std::uint64_t v) { Fixed(v, 8); }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
    void Var(std::uint32_t v) {
        for (; v >= 0x80; v >>= 7) sink_.Put(static_cast<std::uint8_t>(v | 0x80));
        sink_.Put(static_cast<std::uint8_t>(v));
    }
    void SignedVar(std::int32_t v) { Var(ZigZag(v)); }
    void Bytes(std::span<const std::uint8_t> bytes) { sink_.Put(bytes.data(), bytes.size()); }

private:
    void Fixed(std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) sink_.Put(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    Sink& sink_;
};

// Reads little-endian fields; past the end or on a malformed number it fails for good and
// yields zeros, so a caller checks once after a group of reads and never sizes anything from
// a failed read.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool Failed() const { return failed_; }
    std::size_t Remaining() const { return bytes_.size() - at_; }
    std::size_t Position() const { return at_; }

    std::uint8_t U8() { return static_cast<std::uint8_t>(Fixed(1)); }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Fixed(2)); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Fixed(4)); }
    std::uint64_t U64() { return Fixed(8); }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    float F32() { return std::bit_cast<float>(U32()); }
    std::uint32_t Var() {
        std::uint32_t v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            std::uint8_t b = U8();
            if (failed_) return 0;
            // The fifth byte holds the top four bits only.
            if (shift == 28 && b > 0x0F) return Fail();
            v |= static_cast<std::uint32_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        return Fail();
    }
    std::int32_t SignedVar() { return UnZigZag(Var()); }
    std::span<const std::uint8_t> Bytes(std::size_t n) {
        if (failed_ || n > Remaining()) return Fail(), std::span<const std::uint8_t>();
        auto out = bytes_.subspan(at_, n);
        at_ += n;
        return out;
    }

private:
    std::uint32_t Fail() {
        failed_ = true;
        at_ = bytes_.size();
        return 0;
    }
    std::uint64_t Fixed(std::size_t n) {
        std::uint64_t v = 0;
        auto bytes = Bytes(n);
        for (std::size_t i = 0; i < bytes.size(); ++i) v |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
        return v;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

}  // namespace replay::bytes
