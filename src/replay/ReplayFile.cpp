/*
 * Turns a Recording into the replay file's bytes and back. Encode writes the body twice, first
 * into a counting sink to size it and then for real, raw-deflates it, and frames it with a header
 * and a CRC-32 over everything before the CRC. Decode runs three stages, each ending at its first
 * error: ReadHeader checks framing, limits and the checksum before anything large is allocated;
 * Inflate expands exactly the announced size; ReadBody parses the columns. Storable is the one
 * rule for which input events a file may hold, used both by the reader here and by the recorder.
 */
#include "replay/ReplayFile.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <string_view>

#include "input/InputDevice.h"
#include "replay/Bytes.h"
#include "runtime/String.h"

namespace replay {

namespace {

using namespace bytes;

// Every file begins with these eight bytes. ReadHeader compares only as many as the file has, so a
// short file with a matching prefix reports a truncated header, not "not a replay".
constexpr std::array<std::uint8_t, 8> kMagic{'O', 'R', 'V', 'R', 'E', 'P', 'L', 'Y'};
// The header without its two strings: magic, version, two string lengths, difficulty, identity,
// clock seed, score, awards, end reason, update count and the body's two sizes.
constexpr std::size_t kFixedHeaderBytes = 8 + 2 + 1 + 1 + 4 + 4 + 1 + 4 + 4 + 4 + 1 + 4 + 4 + 4;
// The CRC-32 trailer covers every byte before it.
constexpr std::size_t kChecksumBytes = 4;
// Deflate's best case turns a byte into 1032 bytes: a larger announced body cannot come from the
// compressed bytes there are, and is refused before anything is allocated for it.
constexpr std::uint64_t kDeflateMostRatio = 1032;
// The number of fingers the device tracks, taken from the length of its touchX array; it bounds a
// touch event's finger index.
constexpr std::uint32_t kFingers = std::tuple_size_v<decltype(input::InputDevice::touchX)>;
// Sixty updates a second, so 216000 an hour; Duration uses this for hours and 3600 for minutes.
constexpr std::uint32_t kUpdatesPerHour = 3600 * 60;
// The format that stores each update's render count as one byte.
constexpr std::uint16_t kByteRendersFormat = 1;

// At most `most` bytes of `text`, cut before a UTF-8 continuation byte so no character is split.
std::string_view Clip(std::string_view text, std::size_t most) {
    if (text.size() <= most) return text;
    // Index most is the first byte dropped. If it continues a character, step back until the cut
    // lands on a lead byte. For example, with most 5 on "abcdé" (é at bytes 4 and 5), byte 5 is a
    // continuation, so end moves to 4 and "abcd" is kept.
    std::size_t end = most;
    while (end > 0 && (static_cast<std::uint8_t>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// Used for key down and up codes and for key hits.
bool ValidKey(std::int32_t code) { return code >= 0 && code < input::kKeyCount; }

// -most to most; never NaN.
bool Within(float v, float most) { return v >= -most && v <= most; }

// The stored hashes: one after every kHashInterval-th update and one after the last, which is
// the same one when the run ends on an interval.
std::uint64_t HashesFor(std::uint64_t updates) { return (updates + kHashInterval - 1) / kHashInterval; }

// The fewest bytes a body of this many updates takes: the start's length, a clock, a render
// count and an event count per update, the size change count, the hash count and the hashes.
std::uint64_t LeastBodyBytes(std::uint64_t updates) { return 1 + 3 * updates + 1 + 1 + 8 * HashesFor(updates); }

// "2 hours of updates", "10 minutes of updates" or "500 updates".
std::string Duration(std::uint32_t updates) {
    // Makes the unit plural except for a count of one: "1 hour", "2 hours".
    auto of = [](std::uint32_t count, const char* unit) {
        return std::to_string(count) + " " + unit + (count == 1 ? "" : "s") + " of updates";
    };
    // Whole hours are tried first, then whole minutes, else the raw count; 0 falls through to "0
    // updates". For example, 432000 gives 2 hours, 18000 gives 5 minutes and 5000 gives "5000
    // updates".
    if (updates > 0 && updates % kUpdatesPerHour == 0) return of(updates / kUpdatesPerHour, "hour");
    if (updates > 0 && updates % 3600 == 0) return of(updates / 3600, "minute");
    return std::to_string(updates) + " updates";
}

// Writes the columns in a fixed order: start state, clocks, render counts, event counts, events,
// size changes, hashes. ReadBody reads them in the same order, so a change to either side must be
// made to both.
template <class Sink>
void WriteBody(Writer<Sink>& w, const Recording& r) {
    w.Var(static_cast<std::uint32_t>(r.start.size()));
    w.Bytes(r.start);
    std::uint32_t previous = 0;
    for (std::int32_t clock : r.clocks) {
        // Clocks are stored as differences from the previous one, the first from 0. The unsigned
        // arithmetic means a backward step cannot overflow. For example, clocks 1000, 1016 and
        // 1033 are written as 1000, 16 and 17; ReadBody sums them back the same way.
        w.SignedVar(static_cast<std::int32_t>(static_cast<std::uint32_t>(clock) - previous));
        previous = static_cast<std::uint32_t>(clock);
    }
    // Render counts and event counts each form a column of one entry per update, which is what
    // lets ReadBody demand at least three bytes per update.
    for (std::uint32_t count : r.renders) w.Var(count);
    for (std::uint32_t count : r.eventCounts) w.Var(count);
    for (const InputEvent& e : r.events) {
        // Each event is its kind byte followed only by the fields that kind uses. Mouse and touch
        // events add the two coordinates to what a key event stores.
        w.U8(static_cast<std::uint8_t>(e.kind));
        switch (e.kind) {
        case InputKind::Key:
            w.Var(static_cast<std::uint32_t>(e.event));
            w.SignedVar(e.data);
            break;
        case InputKind::Mouse:
        case InputKind::Touch:
            w.Var(static_cast<std::uint32_t>(e.event));
            w.SignedVar(e.data);
            w.F32(e.x);
            w.F32(e.y);
            break;
        case InputKind::Joystick: {
            w.Var(static_cast<std::uint32_t>(e.data));
            // A joystick event stores its port, every value of the three axis arrays, and the
            // buttons packed into a 32-bit mask, bit b for button b.
            for (const auto* axes : {&e.joystick.joyX, &e.joystick.joyY, &e.joystick.joyZ})
                for (float v : *axes) w.F32(v);
            std::uint32_t mask = 0;
            for (std::size_t b = 0; b < e.joystick.buttons.size(); ++b)
                if (e.joystick.buttons[b]) mask |= 1u << b;
            w.U32(mask);
            break;
        }
        case InputKind::KeyHit:
            w.SignedVar(e.data);
            break;
        }
    }
    w.Var(static_cast<std::uint32_t>(r.sizes.size()));
    std::uint32_t previousRender = 0;
    for (const SizeChange& s : r.sizes) {
        // Each size change's render index is stored as a difference from the previous change's,
        // the first from render 0.
        w.Var(s.render - previousRender);
        previousRender = s.render;
        w.Var(static_cast<std::uint32_t>(s.width));
        w.Var(static_cast<std::uint32_t>(s.height));
    }
    // ReadBody accepts only the count HashesFor gives for the update count.
    w.Var(static_cast<std::uint32_t>(r.hashes.size()));
    for (std::uint64_t hash : r.hashes) w.U64(hash);
}

// Any read past the end of the body reports this one message rather than naming the field.
constexpr const char* kEndsEarly = "body ends early";

// One input event of update `update` (1 = the first), checked against what the input device
// takes; an empty answer when it is sound.
std::string ReadEvent(Reader& r, std::size_t update, InputEvent& e) {
    std::uint8_t kind = r.U8();
    const char* what = nullptr;  // the kind's name in the error
    switch (kind) {
    case static_cast<std::uint8_t>(InputKind::Key):
        what = "key";
        e.event = static_cast<std::int32_t>(r.Var());
        e.data = r.SignedVar();
        break;
    case static_cast<std::uint8_t>(InputKind::Mouse):
    case static_cast<std::uint8_t>(InputKind::Touch):
        what = kind == static_cast<std::uint8_t>(InputKind::Mouse) ? "mouse" : "touch";
        e.event = static_cast<std::int32_t>(r.Var());
        e.data = r.SignedVar();
        e.x = r.F32();
        e.y = r.F32();
        break;
    case static_cast<std::uint8_t>(InputKind::Joystick): {
        what = "joystick";
        e.data = static_cast<std::int32_t>(r.Var());
        for (auto* axes : {&e.joystick.joyX, &e.joystick.joyY, &e.joystick.joyZ})
            for (float& v : *axes) v = r.F32();
        std::uint32_t mask = r.U32();
        for (std::size_t b = 0; b < e.joystick.buttons.size(); ++b) e.joystick.buttons[b] = (mask >> b) & 1;
        break;
    }
    case static_cast<std::uint8_t>(InputKind::KeyHit):
        what = "key hit";
        e.data = r.SignedVar();
        break;
    default:
        // An unknown kind byte may just be the failed read of a body that ran out, and is then
        // reported as ending early.
        if (r.Failed()) return kEndsEarly;
        return "update " + std::to_string(update) + ": unknown input kind " + std::to_string(kind);
    }
    // The fields of a failed read mean nothing, so Failed is tested before Storable looks at them.
    if (r.Failed()) return kEndsEarly;
    // The byte becomes an InputKind only once it is known to be one of the five kinds.
    e.kind = static_cast<InputKind>(kind);
    if (!Storable(e)) return "update " + std::to_string(update) + ": bad " + what + " input";
    return {};
}

// A per-update count, checked against its limit; an empty answer when it is sound.
std::string ReadCount(Reader& r, std::size_t update, const char* what, std::uint32_t most, std::uint32_t& count) {
    // Reads one count and refuses it above most; the message names the update counted from 1.
    count = r.Var();
    if (r.Failed()) return kEndsEarly;
    if (count > most)
        return "update " + std::to_string(update) + " has " + std::to_string(count) + " " + what + "; " +
               std::to_string(most) + " at most";
    return {};
}

// The inflated body of a file of this format into `out`, whose header is read; an empty answer
// when it is whole and sound.
std::string ReadBody(std::span<const std::uint8_t> body, std::uint16_t format, std::uint32_t updates,
                     const Limits& limits, Recording& out) {
    Reader r(body);
    std::uint32_t startBytes = r.Var();
    if (r.Failed()) return kEndsEarly;
    if (startBytes > limits.startBytes)
        return "start state of " + std::to_string(startBytes) + " bytes; " + std::to_string(limits.startBytes) +
               " at most";
    auto start = r.Bytes(startBytes);
    // Every column holds one entry of at least a byte per update.
    if (r.Failed() || r.Remaining() / 3 < updates) return kEndsEarly;
    out.start.assign(start.begin(), start.end());

    out.clocks.resize(updates);
    std::uint32_t clock = 0;
    for (std::size_t u = 0; u < updates; ++u) {
        // The running sum wraps in 32 unsigned bits just as the writer's differences did, so each
        // clock comes back exactly; it is then range-checked as a signed value.
        clock += static_cast<std::uint32_t>(r.SignedVar());
        if (r.Failed()) return kEndsEarly;
        out.clocks[u] = static_cast<std::int32_t>(clock);
        if (out.clocks[u] < 0 || out.clocks[u] > kMostClock)
            return "update " + std::to_string(u + 1) + " reads the clock " + std::to_string(out.clocks[u]) +
                   "; 0 to " + std::to_string(kMostClock) + " expected";
    }

    // The total is 64 bits wide, so summing every update's 32-bit count cannot wrap before it is
    // compared with limits.renders.
    std::uint64_t allRenders = 0;
    out.renders.resize(updates);
    for (std::size_t u = 0; u < updates; ++u) {
        // Format 1 stores each render count as a single byte, which caps it at 255 and skips the
        // per-update limit check. Other formats use a variable-length count checked against
        // rendersPerUpdate.
        if (format == kByteRendersFormat) {
            out.renders[u] = r.U8();
            if (r.Failed()) return kEndsEarly;
        } else if (std::string error = ReadCount(r, u + 1, "renders", limits.rendersPerUpdate, out.renders[u]);
                   !error.empty()) {
            return error;
        }
        allRenders += out.renders[u];
    }
    if (allRenders > limits.renders)
        return std::to_string(allRenders) + " renders; " + std::to_string(limits.renders) + " at most";

    // The total of the event counts is also 64 bits wide.
    std::uint64_t events = 0;
    out.eventCounts.resize(updates);
    for (std::size_t u = 0; u < updates; ++u) {
        if (std::string error = ReadCount(r, u + 1, "input events", limits.eventsPerUpdate, out.eventCounts[u]);
            !error.empty())
            return error;
        events += out.eventCounts[u];
    }
    if (events > limits.events)
        return std::to_string(events) + " input events; " + std::to_string(limits.events) + " at most";
    // An event takes two bytes at least.
    if (events > r.Remaining() / 2) return kEndsEarly;
    // The total is already capped by limits.events and by the bytes left, so this resize stays
    // bounded.
    out.events.resize(events);
    std::size_t next = 0;
    // Events form one flat stream: update u takes the next eventCounts[u] of them. The counts sum
    // to events, so next never passes the end.
    for (std::size_t u = 0; u < updates; ++u) {
        for (std::uint32_t k = 0; k < out.eventCounts[u]; ++k) {
            std::string error = ReadEvent(r, u + 1, out.events[next++]);
            if (!error.empty()) return error;
        }
    }

    std::uint32_t sizeCount = r.Var();
    if (r.Failed()) return kEndsEarly;
    // A render changes the size at most once, and the run starts with one.
    if (sizeCount > allRenders + 1) return "more window size changes than renders";
    // A size change takes three bytes at least.
    if (sizeCount > r.Remaining() / 3) return kEndsEarly;
    // The running render index is 64 bits wide, so a huge difference is caught by the check
    // against the last render instead of wrapping.
    std::uint64_t render = 0;
    out.sizes.resize(sizeCount);
    for (SizeChange& s : out.sizes) {
        render += r.Var();
        std::uint32_t width = r.Var(), height = r.Var();
        if (r.Failed()) return kEndsEarly;
        if (render > allRenders) return "window size change after the last render";
        if (width > static_cast<std::uint32_t>(kMostWindowSide) || height > static_cast<std::uint32_t>(kMostWindowSide))
            return "window size out of range";
        s = {static_cast<std::uint32_t>(render), static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
    }

    // For example, 600 updates need exactly 1 hash and 601 updates need 2.
    std::uint32_t hashCount = r.Var();
    if (r.Failed()) return kEndsEarly;
    if (hashCount != HashesFor(updates))
        return std::to_string(hashCount) + " state hashes for " + std::to_string(updates) + " updates; " +
               std::to_string(HashesFor(updates)) + " expected";
    if (r.Remaining() / 8 < hashCount) return kEndsEarly;
    out.hashes.resize(hashCount);
    for (std::uint64_t& hash : out.hashes) hash = r.U64();
    // Every byte must be used: leftover bytes mean the counts disagree with what the body holds.
    if (r.Remaining() != 0) return "trailing bytes in the body";
    return {};
}

// Inflates exactly `size` bytes from `compressed`, the whole of it; an empty answer on success.
std::string Inflate(std::span<const std::uint8_t> compressed, std::vector<std::uint8_t>& out, std::size_t size) {
    z_stream z{};
    // -MAX_WBITS selects raw deflate with no zlib header or trailer, matching the deflateInit2
    // call in Encode.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return "cannot inflate the body";
    // ReadHeader has already capped size against the limits and the compressed length, so this
    // allocation is bounded.
    out.resize(size);
    z.next_in = const_cast<Bytef*>(compressed.data());
    z.avail_in = static_cast<uInt>(compressed.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    int status = inflate(&z, Z_FINISH);
    bool past = false;
    // Z_BUF_ERROR with no output room left means inflate stopped for space, not for lack of input.
    if (status == Z_BUF_ERROR && z.avail_out == 0) {
        // Full: the stream may still end without another byte; one byte of room tells.
        std::uint8_t spare = 0;
        z.next_out = &spare;
        z.avail_out = 1;
        status = inflate(&z, Z_FINISH);
        // A filled spare byte means the stream holds more than size bytes.
        past = z.avail_out == 0;
    }
    bool allInput = z.avail_in == 0;
    std::size_t produced = z.total_out;
    inflateEnd(&z);
    // Errors are checked from most to least specific: overflow, a broken or unfinished stream, a
    // short stream, then unused compressed bytes.
    if (past) return "body inflates past its announced size";
    if (status != Z_STREAM_END) return "body is not deflate data";
    if (produced != size) return "body inflates short of its announced size";
    if (!allInput) return "trailing bytes after the compressed body";
    return {};
}

// What ReadHeader gathers. compressed is a view into the file's bytes and is valid only while they
// are.
struct ParsedHeader {
    Header header;
    std::uint16_t format = 0;
    std::uint32_t updates = 0;
    std::uint32_t bodyBytes = 0;
    std::span<const std::uint8_t> compressed;
};

// The header, its lengths and limits, and the checksum; an empty answer when all hold.
std::string ReadHeader(std::span<const std::uint8_t> bytes, const Limits& limits, ParsedHeader& out) {
    // The file size cap is checked before anything is read.
    if (bytes.size() > limits.fileBytes)
        return "file of " + std::to_string(bytes.size()) + " bytes; " + std::to_string(limits.fileBytes) + " at most";
    std::size_t magic = std::min(bytes.size(), kMagic.size());
    if (!std::equal(bytes.begin(), bytes.begin() + magic, kMagic.begin())) return "not a replay";
    Reader r(bytes);
    r.Bytes(kMagic.size());
    std::uint16_t version = r.U16();
    if (r.Failed()) return "truncated header";
    // Files of any format from the oldest read to the current one are accepted; format is later
    // passed to ReadBody.
    if (version < kOldestFormatVersion || version > kFormatVersion)
        return "replay format version " + std::to_string(version) + "; this game reads versions " +
               std::to_string(kOldestFormatVersion) + " to " + std::to_string(kFormatVersion);
    out.format = version;
    Header& h = out.header;
    // The two strings are read as length-prefixed spans but checked only after the checksum. A
    // damaged file therefore reports a checksum mismatch rather than an error in whatever field
    // the damage hit.
    auto gameVersion = r.Bytes(r.U8());
    h.difficulty = r.U8();
    h.idA = r.I32();
    h.idB = r.I32();
    auto name = r.Bytes(r.U8());
    h.clockSeed = r.I32();
    h.score = r.I32();
    h.awards = r.I32();
    h.endReason = r.U8();
    out.updates = r.U32();
    out.bodyBytes = r.U32();
    std::uint32_t compressedBytes = r.U32();
    if (r.Failed()) return "truncated header";
    // After the fixed fields, exactly compressedBytes plus the four checksum bytes must remain.
    // The subtraction happens only once Remaining is known to be at least four, so it cannot wrap.
    if (r.Remaining() < kChecksumBytes || r.Remaining() - kChecksumBytes < compressedBytes) return "truncated body";
    if (r.Remaining() - kChecksumBytes > compressedBytes) return "trailing bytes after the checksum";
    out.compressed = r.Bytes(compressedBytes);
    std::uint32_t stored = r.U32();
    // The CRC covers everything but the trailer itself, magic included.
    if (static_cast<std::uint32_t>(crc32_z(0, bytes.data(), bytes.size() - kChecksumBytes)) != stored)
        return "checksum mismatch";

    if (gameVersion.size() > kMostGameVersionBytes)
        return "game version longer than " + std::to_string(kMostGameVersionBytes) + " bytes";
    h.gameVersion.assign(gameVersion.begin(), gameVersion.end());
    if (!std::all_of(h.gameVersion.begin(), h.gameVersion.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
        return "game version is not printable text";
    if (name.size() > kMostNameBytes) return "name longer than " + std::to_string(kMostNameBytes) + " bytes";
    h.name.assign(name.begin(), name.end());
    if (!rt::IsValidUtf8(h.name)) return "name is not UTF-8";
    if (h.difficulty < 1 || h.difficulty > 3) return "difficulty " + std::to_string(h.difficulty) + " is not 1 to 3";
    // Every run has at least one update, and therefore at least one hash.
    if (out.updates == 0) return "a run of no updates";
    if (out.updates > limits.updates)
        return std::to_string(out.updates) + " updates; " + Duration(limits.updates) + " at most";
    if (out.bodyBytes > limits.bodyBytes)
        return "body of " + std::to_string(out.bodyBytes) + " bytes; " + std::to_string(limits.bodyBytes) + " at most";
    // For example, 600 updates need at least 1 + 1800 + 1 + 1 + 8 = 1811 body bytes.
    if (out.bodyBytes < LeastBodyBytes(out.updates))
        return "body of " + std::to_string(out.bodyBytes) + " bytes is too small for " + std::to_string(out.updates) +
               " updates";
    // For example, a 10-byte compressed body may announce at most 1032 × 10 + 1024 = 11344 bytes.
    if (out.bodyBytes > kDeflateMostRatio * compressedBytes + 1024)
        return "body announces more than its compressed bytes can hold";
    return {};
}

}  // namespace

std::vector<std::uint8_t> Encode(const Recording& recording) {
    // The body, allocated once at its size, deflated into room for its worst case.
    CountingSink counter;
    // The first pass only measures the body, so the second pass writes into a buffer reserved at
    // exactly that size.
    Writer counting(counter);
    WriteBody(counting, recording);
    std::vector<std::uint8_t> body;
    body.reserve(counter.size);
    VectorSink bodySink{body};
    Writer bodyWriter(bodySink);
    WriteBody(bodyWriter, recording);

    z_stream z{};
    // Raw deflate at best compression. deflateBound gives room for the worst case, so one Z_FINISH
    // call completes the stream, which the assertion checks in debug builds.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY);
    std::vector<std::uint8_t> compressed(deflateBound(&z, static_cast<uLong>(body.size())));
    z.next_in = body.data();
    z.avail_in = static_cast<uInt>(body.size());
    z.next_out = compressed.data();
    z.avail_out = static_cast<uInt>(compressed.size());
    [[maybe_unused]] int status = deflate(&z, Z_FINISH);
    assert(status == Z_STREAM_END);
    compressed.resize(z.total_out);
    deflateEnd(&z);

    // The file, allocated once at its size.
    const Header& h = recording.header;
    // Both strings are clipped to the lengths ReadHeader accepts, cut on UTF-8 character
    // boundaries.
    std::string_view gameVersion = Clip(h.gameVersion, kMostGameVersionBytes);
    std::string_view name = Clip(h.name, kMostNameBytes);
    std::vector<std::uint8_t> file;
    // The exact file size, so the writes below never reallocate.
    file.reserve(kFixedHeaderBytes + gameVersion.size() + name.size() + compressed.size() + kChecksumBytes);
    VectorSink fileSink{file};
    Writer w(fileSink);
    w.Bytes(kMagic);
    w.U16(kFormatVersion);
    w.U8(static_cast<std::uint8_t>(gameVersion.size()));
    w.Bytes({reinterpret_cast<const std::uint8_t*>(gameVersion.data()), gameVersion.size()});
    w.U8(static_cast<std::uint8_t>(h.difficulty));
    w.I32(h.idA);
    w.I32(h.idB);
    w.U8(static_cast<std::uint8_t>(name.size()));
    w.Bytes({reinterpret_cast<const std::uint8_t*>(name.data()), name.size()});
    w.I32(h.clockSeed);
    w.I32(h.score);
    w.I32(h.awards);
    w.U8(static_cast<std::uint8_t>(h.endReason));
    // The update count and inflated size let the reader check the body's size before inflating and
    // size its buffers once.
    w.U32(static_cast<std::uint32_t>(recording.Updates()));
    w.U32(static_cast<std::uint32_t>(body.size()));
    w.U32(static_cast<std::uint32_t>(compressed.size()));
    w.Bytes(compressed);
    // The checksum covers every byte written so far, which is every byte of the file but the
    // checksum itself.
    w.U32(static_cast<std::uint32_t>(crc32_z(0, file.data(), file.size())));
    return file;
}

// Returns no recording and the first failing stage's message; the body is parsed under the same
// limits the header was checked against.
Decoded Decode(std::span<const std::uint8_t> bytes, const Limits& limits) {
    ParsedHeader parsed;
    if (std::string error = ReadHeader(bytes, limits, parsed); !error.empty()) return {std::nullopt, error};
    std::vector<std::uint8_t> body;
    if (std::string error = Inflate(parsed.compressed, body, parsed.bodyBytes); !error.empty())
        return {std::nullopt, error};
    Recording recording;
    recording.header = std::move(parsed.header);
    if (std::string error = ReadBody(body, parsed.format, parsed.updates, limits, recording); !error.empty())
        return {std::nullopt, error};
    return {std::move(recording), {}};
}

// Checks the whole framing and the checksum, as Decode does, but never inflates; it returns only
// the header and the update count.
DecodedHeader DecodeHeader(std::span<const std::uint8_t> bytes, const Limits& limits) {
    ParsedHeader parsed;
    if (std::string error = ReadHeader(bytes, limits, parsed); !error.empty()) return {std::nullopt, 0, error};
    return {std::move(parsed.header), parsed.updates, {}};
}

bool Storable(const InputEvent& e) {
    switch (e.kind) {
    case InputKind::Key:
        // A KeyChar must carry a character the device accepts, and KeyDown or KeyUp a valid key
        // code; any other key event is refused.
        return e.event == input::event::KeyChar
                   ? input::ValidCharacter(e.data)
                   : (e.event == input::event::KeyDown || e.event == input::event::KeyUp) && ValidKey(e.data);
    case InputKind::Mouse:
    case InputKind::Touch: {
        bool mouse = e.kind == InputKind::Mouse;
        // Down, up and move follow one another.
        int first = mouse ? input::event::MouseDown : input::event::TouchDown;
        // A mouse button b is key 1 + b, and a move carries -1; a finger is one of the device's.
        bool data = mouse ? e.data >= -1 && e.data < input::kKeyCount - 1
                          : e.data >= 0 && static_cast<std::uint32_t>(e.data) < kFingers;
        // The event must be the kind's down event or one of the two after it, and both coordinates
        // must lie within kMostPointer.
        return e.event >= first && e.event <= first + 2 && data && Within(e.x, kMostPointer) &&
               Within(e.y, kMostPointer);
    }
    case InputKind::Joystick:
        // Every value in each of the three axis arrays must lie within -1 to 1.
        for (const auto* axes : {&e.joystick.joyX, &e.joystick.joyY, &e.joystick.joyZ})
            for (float v : *axes)
                if (!Within(v, 1)) return false;
        return e.data >= 0 && e.data < input::kJoystickPorts;
    case InputKind::KeyHit: return ValidKey(e.data);
    }
    // Reached only for a kind outside the five.
    return false;
}

// Returns a copy of a file that reads, with idA and idB zeroed and the checksum recomputed, or an
// empty vector when ReadHeader refuses it. Default Limits apply here.
std::vector<std::uint8_t> WithoutIdentity(std::span<const std::uint8_t> file) {
    ParsedHeader parsed;
    if (!ReadHeader(file, {}, parsed).empty()) return {};
    // The identity follows the magic, the format version, the game version and the difficulty.
    std::size_t identityAt = kMagic.size() + 2 + 1 + parsed.header.gameVersion.size() + 1;
    std::vector<std::uint8_t> out(file.begin(), file.end());
    std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(identityAt), 8, std::uint8_t{0});
    std::size_t checksumAt = out.size() - kChecksumBytes;
    auto checksum = static_cast<std::uint32_t>(crc32_z(0, out.data(), checksumAt));
    // The new checksum is written lowest byte first over the old one.
    for (std::size_t i = 0; i < kChecksumBytes; ++i)
        out[checksumAt + i] = static_cast<std::uint8_t>(checksum >> (8 * i));
    return out;
}

}  // namespace replay
