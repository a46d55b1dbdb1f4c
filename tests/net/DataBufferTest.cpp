// Byte buffers: the two text codecs, clamping at the block's end and overlapping copies.
#include "net/DataBuffer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "NetTest.h"

namespace {

using net::DataBuffer;

// Bytes copies PeekBytes into a std::vector so gtest can compare and print it; PeekBytes yields
// signed values, so any byte above 0x7F shows up negative, as 0xC3 becomes -0x3D.
std::vector<int> Bytes(const DataBuffer& buffer, int address, int count) {
    rt::Array<int> values = buffer.PeekBytes(address, count);
    return std::vector<int>(values.begin(), values.end());
}

// Fill writes through Data() from address 0 with no clamping, so the caller must keep the bytes
// within the buffer's length.
void Fill(DataBuffer& buffer, const std::vector<unsigned char>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) buffer.Data()[i] = bytes[i];
}

// Units lists the UTF-16 code units of the decoded string, one int per unit, so a decode into the
// wrong number of units shows up in the comparison.
std::vector<int> Units(const rt::String& text) {
    std::vector<int> units;
    for (int i = 0; i < text.Length(); ++i) units.push_back(text[i]);
    return units;
}

TEST(DataBufferTest, Utf8EncodesEachUnitInOneToThreeBytes) {
    DataBuffer buffer(16);
    const char16_t units[] = {0x41, 0xE9, 0x20AC};
    // The three units take one, two and three bytes, so the returned length is 1 + 2 + 3 = 6.
    EXPECT_EQ(buffer.PokeString(0, rt::String(units, 3), "utf8"), 6);
    // These are the bytes of the second utf8 PeekCase, written in the signed form PeekBytes
    // returns.
    EXPECT_EQ(Bytes(buffer, 0, 6), (std::vector<int>{0x41, -0x3D, -0x57, -0x1E, -0x7E, -0x54}));
}

TEST(DataBufferTest, PokeWritesWhatFitsAndReturnsTheFullLength) {
    DataBuffer buffer(4096);
    // Zeroing the last byte first makes the later check prove that the poke really wrote up to the
    // block's final address.
    buffer.Data()[4095] = 0;
    rt::String text(std::string(5000, 'x'));
    // Only 4096 of the 5000 bytes fit, yet the return value is the full encoded length, not the
    // count written.
    EXPECT_EQ(buffer.PokeString(0, text, "ascii"), 5000);
    EXPECT_EQ(buffer.PeekBytes(4095, 1)[0], 'x');
    const char16_t euro[] = {0x20AC, 0x20AC};
    // From 4093 only three bytes remain: the first euro's three bytes fit and the second is
    // dropped, while 6 is still returned.
    EXPECT_EQ(buffer.PokeString(4093, rt::String(euro, 2), "utf8"), 6);
    EXPECT_EQ(Bytes(buffer, 4093, 3), (std::vector<int>{-0x1E, -0x7E, -0x54}));
}

struct PeekCase {
    std::vector<unsigned char> bytes;
    const char* encoding;
    std::vector<int> units;
};

// Failure messages name a case by its encoding followed by its bytes in hex.
void PrintTo(const PeekCase& c, std::ostream* out) {
    *out << c.encoding;
    for (unsigned char byte : c.bytes) *out << ' ' << std::hex << int(byte);
}

class PeekStringTest : public testing::TestWithParam<PeekCase> {};

TEST_P(PeekStringTest, DecodesTheRange) {
    const PeekCase& c = GetParam();
    // Sizing the buffer to the case makes Length() span exactly the case's bytes.
    DataBuffer buffer(static_cast<int>(c.bytes.size()));
    Fill(buffer, c.bytes);
    EXPECT_EQ(Units(buffer.PeekString(0, buffer.Length(), c.encoding)), c.units);
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, PeekStringTest,
    testing::Values(PeekCase{{0x48, 0x69}, "utf8", {0x48, 0x69}},
                    PeekCase{{0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}, "utf8", {0x41, 0xE9, 0x20AC}},
                    // a sequence cut off by the range's end: the whole range as 8-bit text
                    PeekCase{{0x48, 0x69, 0xC3}, "utf8", {0x48, 0x69, 0xC3}},
                    // a lone continuation byte, and a lead byte followed by a plain byte
                    PeekCase{{0x80, 0x41}, "utf8", {0x80, 0x41}},
                    PeekCase{{0xE2, 0x41, 0x41}, "utf8", {0xE2, 0x41, 0x41}},
                    // overlong forms are accepted
                    PeekCase{{0xC0, 0x80}, "utf8", {0x00}},
                    PeekCase{{0xE9}, "ascii", {0xE9}},
                    PeekCase{{0x00, 0xFF}, "ascii", {0x00, 0xFF}}));

TEST(DataBufferTest, RangesAreClampedToTheBlock) {
    DataBuffer buffer(8);
    Fill(buffer, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'});
    // 6 + 100 runs past the 8-byte block, so only addresses 6 and 7 are read.
    EXPECT_EQ(buffer.PeekString(6, 100, "ascii").ToUtf8(), "gh");
    // Without a count the read runs from the address to the end of the block.
    EXPECT_EQ(buffer.PeekString(3, "ascii").ToUtf8(), "defgh");
    // Addresses 7 to 11 clamp to address 7 alone.
    EXPECT_EQ(buffer.PeekBytes(7, 5).Length(), 1);
    // Addresses outside the block read and write nothing.
    EXPECT_EQ(buffer.PeekString(9, 2, "ascii").Length(), 0);
    EXPECT_EQ(buffer.PeekBytes(-1, 2).Length(), 0);
    // A write at a negative address still reports the full length of 4, and the next line shows
    // that no byte changed.
    EXPECT_EQ(buffer.PokeString(-4, "zzzz", "ascii"), 4);
    EXPECT_EQ(buffer.PeekString(0, "ascii").ToUtf8(), "abcdefgh");
}

TEST(DataBufferTest, OverlappingCopiesArriveIntact) {
    DataBuffer buffer(40);
    for (int i = 0; i < 40; ++i) buffer.Data()[i] = static_cast<unsigned char>(i);
    // Source 10..29 and destination 0..19 overlap, with the source ahead, so each byte must be
    // read before the copy overwrites it.
    buffer.CopyBytes(10, buffer, 0, 20);  // towards the start, as the HTTP client moves a line
    for (int i = 0; i < 20; ++i) EXPECT_EQ(buffer.Data()[i], 10 + i) << i;

    for (int i = 0; i < 40; ++i) buffer.Data()[i] = static_cast<unsigned char>(i);
    // With the destination after the source, a plain forward copy would reread bytes it had
    // already overwritten, so the copy must not work front to back.
    buffer.CopyBytes(0, buffer, 10, 20);  // towards the end
    for (int i = 0; i < 20; ++i) EXPECT_EQ(buffer.Data()[10 + i], i) << i;

    DataBuffer small(4);
    // The source has 10 bytes left after 30 and the destination 3 after 1, so the smaller count
    // wins and 30, 31, 32 land at 1..3.
    buffer.CopyBytes(30, small, 1, 100);  // clamped to both ends
    EXPECT_EQ(Bytes(small, 1, 3), (std::vector<int>{30, 31, 32}));
}

TEST(DataBufferTest, DiscardLeavesAnEmptyBuffer) {
    DataBuffer buffer(8);
    buffer.Discard();
    EXPECT_EQ(buffer.Length(), 0);
    // After Discard a poke still reports 3 bytes, though nothing is stored and the following read
    // returns nothing.
    EXPECT_EQ(buffer.PokeString(0, "abc", "utf8"), 3);
    EXPECT_EQ(buffer.PeekString(0, 3, "utf8").Length(), 0);
}

TEST(DataBufferDeathTest, UnknownEncodingIsARuntimeError) {
    DataBuffer buffer(8);
    // Encoding names match exactly, so "UTF8" fails like "latin1"; the message puts the name
    // straight after the colon.
    EXPECT_RUNTIME_ERROR(buffer.PeekString(0, 2, "latin1"), "Invalid string encoding:latin1");
    EXPECT_RUNTIME_ERROR(buffer.PokeString(0, "a", "UTF8"), "Invalid string encoding:UTF8");
}

}  // namespace
