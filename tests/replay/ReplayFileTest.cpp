// The replay file: a run written and read back whole, and damaged or hostile files refused with
// their reason before they cost more than the limits allow.
#include "replay/ReplayFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <functional>
#include <limits>

#include "SampleRuns.h"
#include "replay/Verify.h"

namespace replay {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace ev = input::event;

InputEvent Joystick(int port) {
    InputEvent e{InputKind::Joystick, 0, port};
    e.joystick.joyX = {-1.0f, 0.25f};
    e.joystick.joyY = {1.0f, -0.0f};
    e.joystick.joyZ = {0.5f, std::numeric_limits<float>::denorm_min()};
    e.joystick.buttons[0] = e.joystick.buttons[31] = e.joystick.buttons[7] = true;
    return e;
}

// Every kind of input at the edges of its ranges, clocks that jump back and to the ends of their
// range, render counts up to an update's limit, size changes two at the first render, and a run
// just past two hash intervals.
Recording Varied() {
    Recording r;
    r.header = {.gameVersion = "1.2.3-rc1", .difficulty = 3, .idA = 20261213, .idB = -5, .name = "Zoë 名前",
                .clockSeed = std::numeric_limits<std::int32_t>::min(), .score = -1, .awards = 65535, .endReason = 255};
    r.start = {0, 1, 2, 255, 254, 0, 0, 7};
    const int updates = 2 * kHashInterval + 1;
    std::int32_t clocks[] = {kMostClock, 0, 3, 0, 16, 15};
    const std::vector<InputEvent> events = {
        {InputKind::Key, ev::KeyDown, 0},
        {InputKind::Key, ev::KeyUp, input::kKeyCount - 1},
        {InputKind::Key, ev::KeyChar, 0x10FFFF},
        {InputKind::Mouse, ev::MouseMove, -1, -12.5f, kMostPointer},
        {InputKind::Mouse, ev::MouseMove, -1, -kMostPointer, 0.0f},
        {InputKind::Mouse, ev::MouseDown, input::kKeyCount - 2, 0.1f, 719.75f},
        {InputKind::Touch, ev::TouchMove, 31, 3.0f, -4.0f},
        Joystick(input::kJoystickPorts - 1),
        {InputKind::KeyHit, 0, input::kBackKey},
    };
    for (int u = 0; u < updates; ++u) {
        r.clocks.push_back(u < 6 ? clocks[u] : 1000 + u * 17);
        r.renders.push_back(u == 5 ? Limits().rendersPerUpdate : u % 4 == 0 ? 255 : u % 3);
        std::uint16_t count = u == 3 ? static_cast<std::uint16_t>(events.size()) : u % 50 == 0 ? 1 : 0;
        for (std::uint16_t k = 0; k < count; ++k) r.events.push_back(count == 1 ? events[u % events.size()] : events[k]);
        r.eventCounts.push_back(count);
    }
    r.sizes = {{0, 1280, 720}, {0, 640, 480}, {900, 65535, 0}};
    r.hashes = {0, std::numeric_limits<std::uint64_t>::max(), 0x0123456789ABCDEF};
    return r;
}

// A run of three updates with a key pressed and let go.
Recording Small() {
    Recording r;
    r.header = {.gameVersion = "1.0.0", .difficulty = 1, .idA = 20260101, .idB = 120000123, .name = "Ada"};
    r.start = {1, 2, 3};
    r.clocks = {100, 116, 133};
    r.renders = {1, 1, 1};
    r.eventCounts = {1, 0, 1};
    r.events = {{InputKind::Key, ev::KeyDown, 90}, {InputKind::Key, ev::KeyUp, 90}};
    r.sizes = {{0, 800, 600}};
    r.hashes = {42};
    return r;
}

// Bit for bit, floats included, so a lost sign of zero or a changed NaN shows.
bool SameFloat(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

void ExpectSameEvent(const InputEvent& a, const InputEvent& b) {
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.event, b.event);
    EXPECT_EQ(a.data, b.data);
    EXPECT_TRUE(SameFloat(a.x, b.x) && SameFloat(a.y, b.y));
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(SameFloat(a.joystick.joyX[i], b.joystick.joyX[i]) && SameFloat(a.joystick.joyY[i], b.joystick.joyY[i]) &&
                    SameFloat(a.joystick.joyZ[i], b.joystick.joyZ[i]));
    EXPECT_EQ(a.joystick.buttons, b.joystick.buttons);
}

void ExpectSame(const Recording& a, const Recording& b) {
    EXPECT_EQ(a.header.gameVersion, b.header.gameVersion);
    EXPECT_EQ(a.header.difficulty, b.header.difficulty);
    EXPECT_EQ(a.header.idA, b.header.idA);
    EXPECT_EQ(a.header.idB, b.header.idB);
    EXPECT_EQ(a.header.name, b.header.name);
    EXPECT_EQ(a.header.clockSeed, b.header.clockSeed);
    EXPECT_EQ(a.header.score, b.header.score);
    EXPECT_EQ(a.header.awards, b.header.awards);
    EXPECT_EQ(a.header.endReason, b.header.endReason);
    EXPECT_EQ(a.start, b.start);
    EXPECT_EQ(a.clocks, b.clocks);
    EXPECT_EQ(a.renders, b.renders);
    EXPECT_EQ(a.eventCounts, b.eventCounts);
    ASSERT_EQ(a.events.size(), b.events.size());
    for (std::size_t i = 0; i < a.events.size(); ++i) ExpectSameEvent(a.events[i], b.events[i]);
    ASSERT_EQ(a.sizes.size(), b.sizes.size());
    for (std::size_t i = 0; i < a.sizes.size(); ++i) {
        EXPECT_EQ(a.sizes[i].render, b.sizes[i].render);
        EXPECT_EQ(a.sizes[i].width, b.sizes[i].width);
        EXPECT_EQ(a.sizes[i].height, b.sizes[i].height);
    }
    EXPECT_EQ(a.hashes, b.hashes);
}

TEST(ReplayFileTest, ReadsBackWhatItWrote) {
    for (const Recording& run : {Varied(), Small(), TenMinuteRun()}) {
        Bytes file = Encode(run);
        Decoded decoded = Decode(file);
        ASSERT_TRUE(decoded.recording) << decoded.error;
        ExpectSame(run, *decoded.recording);
        EXPECT_EQ(Encode(*decoded.recording), file);
        DecodedHeader header = DecodeHeader(file);
        ASSERT_TRUE(header.header) << header.error;
        EXPECT_EQ(header.header->name, run.header.name);
        EXPECT_EQ(header.header->score, run.header.score);
        EXPECT_EQ(header.updates, run.Updates());
    }
}

TEST(ReplayFileTest, TenMinuteRunTakesAFewKilobytes) { EXPECT_LT(Encode(TenMinuteRun()).size(), 16u << 10); }

TEST(ReplayFileTest, LongNamesAreCutBetweenCharacters) {
    Recording run = Small();
    run.header.name = std::string(30 * 2, 'x') + "€€";  // the second euro sign ends past 64 bytes
    run.header.gameVersion = std::string(40, '9');
    Decoded decoded = Decode(Encode(run));
    ASSERT_TRUE(decoded.recording) << decoded.error;
    EXPECT_EQ(decoded.recording->header.name, std::string(60, 'x') + "€");
    EXPECT_EQ(decoded.recording->header.gameVersion, std::string(32, '9'));
}

TEST(ReplayFileTest, TwoHoursAreReadAndOneUpdateMoreIsNot) {
    Recording run = Small();
    const std::size_t updates = 2 * 3600 * 60;
    run.clocks.resize(updates);
    run.renders.resize(updates);
    run.eventCounts.resize(updates);
    run.hashes.resize(updates / kHashInterval);
    EXPECT_TRUE(Decode(Encode(run)).recording);
    run.clocks.push_back(0);
    run.renders.push_back(0);
    run.eventCounts.push_back(0);
    run.hashes.push_back(0);
    EXPECT_EQ(Decode(Encode(run)).error, "432001 updates; 2 hours of updates at most");
}

// Where the header's fields sit in a file: its strings move what follows them.
struct Layout {
    explicit Layout(const Bytes& file) {
        std::size_t nameLength = 11 + file[10] + 1 + 8;
        updates = nameLength + 1 + file[nameLength] + 13;
        bodyBytes = updates + 4;
        compressedBytes = updates + 8;
        body = updates + 12;
    }
    std::size_t updates, bodyBytes, compressedBytes, body;
};

void Put32(Bytes& file, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

Bytes Resealed(Bytes file) {
    Put32(file, file.size() - 4, static_cast<std::uint32_t>(crc32_z(0, file.data(), file.size() - 4)));
    return file;
}

Bytes Deflated(const Bytes& body) {
    Bytes out(compressBound(body.size()));
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    z.next_in = const_cast<Bytef*>(body.data());
    z.avail_in = static_cast<uInt>(body.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The file with another compressed body, announcing `announced` inflated bytes, checksum sound.
Bytes WithBody(const Bytes& file, const Bytes& compressed, std::uint32_t announced) {
    Layout at(file);
    Bytes out(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(at.body));
    out.insert(out.end(), compressed.begin(), compressed.end());
    out.resize(out.size() + 4);
    Put32(out, at.bodyBytes, announced);
    Put32(out, at.compressedBytes, static_cast<std::uint32_t>(compressed.size()));
    return Resealed(out);
}

// The body of a file Encode wrote, inflated.
Bytes BodyOf(const Bytes& file) {
    Layout at(file);
    Bytes body(file[at.bodyBytes] | file[at.bodyBytes + 1] << 8 | file[at.bodyBytes + 2] << 16);
    z_stream z{};
    inflateInit2(&z, -MAX_WBITS);
    z.next_in = const_cast<Bytef*>(file.data() + at.body);
    z.avail_in = static_cast<uInt>(file.size() - at.body - 4);
    z.next_out = body.data();
    z.avail_out = static_cast<uInt>(body.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    inflateEnd(&z);
    return body;
}

// Small() with a change, written.
Bytes SmallWith(const std::function<void(Recording&)>& change) {
    Recording run = Small();
    change(run);
    return Encode(run);
}

// Small() with a header field replaced, checksum sound.
Bytes SmallWithField(std::size_t Layout::*field, std::uint32_t value) {
    Bytes file = Encode(Small());
    Put32(file, Layout(file).*field, value);
    return Resealed(file);
}

struct Damaged {
    const char* what;
    std::function<Bytes()> file;
    std::string reason;
    bool headerSeesIt;  // DecodeHeader refuses it too
    Limits limits = {};
};

TEST(ReplayFileTest, RefusesDamagedAndHostileFilesWithTheirReason) {
    const Bytes zeros32MiB(32u << 20);
    const std::size_t smallFile = Encode(Small()).size();
    const std::string smallBody = std::to_string(BodyOf(Encode(Small())).size());
    const std::vector<Damaged> cases = {
        {"another file", [] { Bytes f = Encode(Small()); f[0] = 'X'; return f; }, "not a replay", true},
        {"later format", [] { Bytes f = Encode(Small()); f[8] = 3; return Resealed(f); },
         "replay format version 3; this game reads versions 1 to 2", true},
        {"format 0", [] { Bytes f = Encode(Small()); f[8] = 0; return Resealed(f); },
         "replay format version 0; this game reads versions 1 to 2", true},
        {"flipped body byte", [] { Bytes f = Encode(Small()); f[Layout(f).body] ^= 0x10; return f; },
         "checksum mismatch", true},
        {"trailing bytes", [] { Bytes f = Encode(Small()); f.push_back(0); return f; }, "trailing bytes after the checksum",
         true},
        {"too large a file", [] { return Encode(Small()); },
         "file of " + std::to_string(smallFile) + " bytes; " + std::to_string(smallFile - 1) + " at most", true,
         {.fileBytes = smallFile - 1}},
        {"difficulty 4", [] { return SmallWith([](Recording& r) { r.header.difficulty = 4; }); },
         "difficulty 4 is not 1 to 3", true},
        {"name not UTF-8", [] { return SmallWith([](Recording& r) { r.header.name = "A\xC3(\xED\xA0\x80"; }); },
         "name is not UTF-8", true},
        {"game version not text", [] { return SmallWith([](Recording& r) { r.header.gameVersion = "1.0\n"; }); },
         "game version is not printable text", true},
        {"game version of 33 bytes",
         [] {
             Bytes f = Encode(Small());
             f[10] = 33;
             f.insert(f.begin() + 11, 28, '0');
             return Resealed(f);
         },
         "game version longer than 32 bytes", true},
        {"name of 65 bytes",
         [] {
             Bytes f = Encode(Small());
             std::size_t length = 11 + f[10] + 1 + 8;
             f[length] = 65;
             f.insert(f.begin() + static_cast<std::ptrdiff_t>(length) + 1, 62, 'a');
             return Resealed(f);
         },
         "name longer than 64 bytes", true},
        {"no updates", [] { return SmallWith([](Recording& r) {
             Header kept = r.header;
             r = {};
             r.header = kept;
         }); }, "a run of no updates", true},
        {"a billion updates", [] { return SmallWithField(&Layout::updates, 1'000'000'000); },
         "1000000000 updates; 2 hours of updates at most", true},
        {"more updates than the body holds", [] { return SmallWithField(&Layout::updates, 400'000); },
         "body of " + smallBody + " bytes is too small for 400000 updates", true},
        {"body above the cap", [] { return SmallWithField(&Layout::bodyBytes, (32u << 20) + 1); },
         "body of 33554433 bytes; 33554432 at most", true},
        {"32 MiB announced in a tiny file", [] { return SmallWithField(&Layout::bodyBytes, 32u << 20); },
         "body announces more than its compressed bytes can hold", true},
        {"32 MiB of zeros inflated at most once",
         [&] { return WithBody(Encode(Small()), Deflated(zeros32MiB), 32u << 20); },
         "0 state hashes for 3 updates; 1 expected", false},
        {"zeros inflating past a small announced size",
         [&] { return WithBody(Encode(Small()), Deflated(zeros32MiB), 1000); }, "body inflates past its announced size",
         false},
        {"body shorter than announced",
         [] {
             Bytes f = Encode(Small());
             return WithBody(f, Deflated(BodyOf(f)), static_cast<std::uint32_t>(BodyOf(f).size() + 1));
         },
         "body inflates short of its announced size", false},
        {"body not deflate",
         [] {
             Bytes f = Encode(Small());
             return WithBody(f, Bytes(20, 0xFF), static_cast<std::uint32_t>(BodyOf(f).size()));
         },
         "body is not deflate data", false},
        {"trailing bytes in the body",
         [] {
             Bytes f = Encode(Small());
             Bytes body = BodyOf(f);
             body.push_back(0);
             return WithBody(f, Deflated(body), static_cast<std::uint32_t>(body.size()));
         },
         "trailing bytes in the body", false},
        {"start above its limit", [] { return SmallWith([](Recording& r) { r.start.resize((64u << 10) + 1); }); },
         "start state of 65537 bytes; 65536 at most", false},
        {"event count above its limit",
         [] {
             return SmallWith([](Recording& r) {
                 r.eventCounts[1] = 1025;
                 r.events.insert(r.events.begin() + 1, 1025, {InputKind::KeyHit, 0, 5});
             });
         },
         "update 2 has 1025 input events; 1024 at most", false, {.eventsPerUpdate = 1024}},
        {"event count past the default limit",
         [] { return SmallWith([](Recording& r) { r.eventCounts[1] = (1u << 20) + 1; }); },
         "update 2 has 1048577 input events; 1048576 at most", false},
        {"render count above its limit", [] { return SmallWith([](Recording& r) { r.renders[2] = 5; }); },
         "update 3 has 5 renders; 4 at most", false, {.rendersPerUpdate = 4}},
        {"render count past the default limit",
         [] { return SmallWith([](Recording& r) { r.renders[0] = (1u << 24) + 1; }); },
         "update 1 has 16777217 renders; 16777216 at most", false},
        {"more renders in the run than the limit", [] { return Encode(Small()); }, "3 renders; 2 at most", false,
         {.renders = 2}},
        {"renders adding up past the limit",
         [] { return SmallWith([](Recording& r) { r.renders = {1u << 24, 1u << 24, 1}; }); },
         "33554433 renders; 33554432 at most", false},
        {"a clock below 0", [] { return SmallWith([](Recording& r) { r.clocks[1] = -1; }); },
         "update 2 reads the clock -1; 0 to 2147483520 expected", false},
        {"a clock a float cannot hold below 2^31",
         [] { return SmallWith([](Recording& r) { r.clocks[2] = kMostClock + 1; }); },
         "update 3 reads the clock 2147483521; 0 to 2147483520 expected", false},
        {"more events in the run than the limit", [] { return Encode(Small()); }, "2 input events; 1 at most", false,
         {.events = 1}},
        {"event count inflated", [] { return SmallWith([](Recording& r) { r.eventCounts[2] = 1000; }); },
         "body ends early", false},
        {"unknown input kind",
         [] { return SmallWith([](Recording& r) { r.events[1].kind = static_cast<InputKind>(9); }); },
         "update 3: unknown input kind 9", false},
        {"key code out of range", [] { return SmallWith([](Recording& r) { r.events[1].data = input::kKeyCount; }); },
         "update 3: bad key input", false},
        {"key event of another device", [] { return SmallWith([](Recording& r) { r.events[1].event = ev::MouseDown; }); },
         "update 3: bad key input", false},
        {"no such finger",
         [] { return SmallWith([](Recording& r) { r.events[0] = {InputKind::Touch, ev::TouchDown, 32}; }); },
         "update 1: bad touch input", false},
        {"no such joystick port", [] { return SmallWith([](Recording& r) { r.events[0] = Joystick(4); }); },
         "update 1: bad joystick input", false},
        {"pointer not a number",
         [] {
             return SmallWith([](Recording& r) { r.events[0] = {InputKind::Mouse, ev::MouseMove, -1, NAN, 0}; });
         },
         "update 1: bad mouse input", false},
        {"pointer beyond any screen",
         [] {
             return SmallWith([](Recording& r) { r.events[0] = {InputKind::Touch, ev::TouchMove, 0, 0, -1e30f}; });
         },
         "update 1: bad touch input", false},
        {"joystick axis past its end",
         [] {
             return SmallWith([](Recording& r) {
                 r.events[0] = Joystick(0);
                 r.events[0].joystick.joyZ[1] = 1.5f;
             });
         },
         "update 1: bad joystick input", false},
        {"more size changes than renders",
         [] { return SmallWith([](Recording& r) { r.sizes.assign(5, {0, 10, 10}); }); },
         "more window size changes than renders", false},
        {"size change after the last render",
         [] { return SmallWith([](Recording& r) { r.sizes.push_back({4, 10, 10}); }); },
         "window size change after the last render", false},
        {"a state hash missing", [] { return SmallWith([](Recording& r) { r.hashes.clear(); }); },
         "0 state hashes for 3 updates; 1 expected", false},
        {"a state hash too many past an interval",
         [] {
             return SmallWith([](Recording& r) {
                 r.clocks.resize(kHashInterval);
                 r.renders.resize(kHashInterval);
                 r.eventCounts.resize(kHashInterval);
                 r.hashes = {1, 2};
             });
         },
         "2 state hashes for 600 updates; 1 expected", false},
    };
    for (const Damaged& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file = c.file();
        Decoded decoded = Decode(file, c.limits);
        EXPECT_FALSE(decoded.recording);
        EXPECT_EQ(decoded.error, c.reason);
        DecodedHeader header = DecodeHeader(file, c.limits);
        EXPECT_EQ(header.error, c.headerSeesIt ? c.reason : "");
    }
}

TEST(ReplayFileTest, RunsOfTheFirstFormatAreReadAndKnownAsAnotherVersion) {
    Recording run = Small();
    run.header.gameVersion = "1.0.0";
    Bytes file = Encode(run);
    Bytes body = BodyOf(file);
    // The start (a length and three bytes) and three clocks (2 + 1 + 1 bytes), then the renders:
    // 200 is one byte in the first format, two as a varint.
    ASSERT_EQ(Bytes(body.begin() + 8, body.begin() + 11), (Bytes{1, 1, 1}));
    body[8] = 200;
    file[8] = 1;
    Bytes old = WithBody(file, Deflated(body), static_cast<std::uint32_t>(body.size()));

    Decoded decoded = Decode(old);
    ASSERT_TRUE(decoded.recording) << decoded.error;
    EXPECT_EQ(decoded.recording->renders, (std::vector<std::uint32_t>{200, 1, 1}));
    EXPECT_EQ(decoded.recording->events.size(), 2u);
    Verdict verdict = Verify(old);
    EXPECT_EQ(verdict.kind, VerdictKind::Invalid);
    EXPECT_TRUE(verdict.otherVersion);
    EXPECT_EQ(verdict.reason, "recorded by orvanel 1.0.0, which this orvanel " ORV_VERSION " cannot play again");
    // The same body read as the current format is another run, which the reader refuses.
    EXPECT_FALSE(Decode(WithBody(Encode(run), Deflated(body), static_cast<std::uint32_t>(body.size()))).recording);
}

TEST(ReplayFileTest, EveryCutAndEveryFlippedBitIsCaught) {
    Bytes file = Encode(Small());
    std::size_t body = Layout(file).body;
    for (std::size_t size = 0; size < file.size(); ++size) {
        Decoded decoded = Decode(std::span(file).first(size));
        EXPECT_EQ(decoded.error, size < body ? "truncated header" : "truncated body") << size;
    }
    for (std::size_t at = 0; at < file.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            Bytes flipped = file;
            flipped[at] ^= static_cast<std::uint8_t>(1 << bit);
            Decoded decoded = Decode(flipped);
            EXPECT_FALSE(decoded.recording) << at << ":" << bit;
            EXPECT_FALSE(DecodeHeader(flipped).header) << at << ":" << bit;
            if (at >= body) {
                EXPECT_EQ(decoded.error, "checksum mismatch");
            }
        }
    }
}

}  // namespace
}  // namespace replay
