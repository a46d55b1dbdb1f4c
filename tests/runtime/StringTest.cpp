/*
 * Checks rt::String: a single shared empty value, results that share their input when nothing
 * changes, clamped slicing and searching, splitting, joining and replacing, integer text, widening
 * of eight-bit text, UTF-8 output one unit at a time, and how Load picks a decoding from
 * byte-order marks and falls back to eight-bit bytes. The helpers turn strings and arrays into
 * standard values so expectations can be compared directly.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/String.h"

using rt::Array;
using rt::String;

namespace {

// Converts each piece to UTF-8 so whole arrays compare as vectors of std::string.
std::vector<std::string> Pieces(const Array<String>& array) {
    std::vector<std::string> out;
    for (const String& s : array) out.push_back(s.ToUtf8());
    return out;
}

// Loads through a temporary file; the rewind makes Load read from the first byte.
String LoadBytes(const std::string& bytes) {
    std::FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    String text = String::Load(file);
    std::fclose(file);
    return text;
}

// Lists the raw 16-bit units so decoding results can be checked exactly.
std::vector<int> Units(const String& s) {
    std::vector<int> out;
    for (int i = 0; i < s.Length(); ++i) out.push_back(s[i]);
    return out;
}

}  // namespace

// Every way of getting empty text yields the same shared value as a default String.
TEST(StringTest, EveryEmptyResultIsTheOneEmptyValue) {
    String empty;
    EXPECT_TRUE(String("").SharesWith(empty));
    EXPECT_TRUE(String("hello").Slice(3, 1).SharesWith(empty));
    EXPECT_TRUE(String("   ").Trim().SharesWith(empty));
    EXPECT_TRUE(String(u"", 0).SharesWith(empty));
}

// When an operation changes nothing it returns its input, raising the reference count by one;
// Strdup alone makes a new copy, equal in value.
TEST(StringTest, UnchangedResultsShareTheirInput) {
    String s("hello");
    int before = s.RefCount();
    String joined = String() + s;
    EXPECT_TRUE(joined.SharesWith(s));
    EXPECT_EQ(s.RefCount(), before + 1);
    EXPECT_TRUE((s + String()).SharesWith(s));
    EXPECT_TRUE(s.Slice(0).SharesWith(s));
    EXPECT_TRUE(s.Trim().SharesWith(s));
    EXPECT_TRUE(s.ToLower().SharesWith(s));
    EXPECT_TRUE(s.Replace("x", "y").SharesWith(s));
    EXPECT_TRUE(s.Split("|")[0].SharesWith(s));
    EXPECT_FALSE(s.Strdup().SharesWith(s));
    EXPECT_EQ(s.Strdup(), s);
}

// A negative index counts from the end and out-of-range indexes are clamped: on "hello", -3
// becomes 2, giving "llo"; a to of -1 becomes 4, giving "ell"; an end before the start gives empty
// text.
TEST(StringTest, SliceClampsAndCountsFromTheEnd) {
    struct Case {
        const char* text;
        int from, to;
        const char* expected;
    };
    const Case cases[] = {
        {"hello", -3, 5, "llo"}, {"hi", -5, 2, "hi"},   {"hello", 3, 1, ""},  {"hello", 1, -1, "ell"},
        {"hello", 0, -9, ""},    {"hello", 2, 99, "llo"}, {"hello", 7, 9, ""}, {"0042", -4, 4, "0042"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(String(c.text).Slice(c.from, c.to).ToUtf8(), c.expected) << c.text << " " << c.from << " " << c.to;
    EXPECT_TRUE(String("hi").Slice(-5).SharesWith(String("hi")) == false);  // different literals, same text
    String hi("hi");
    // A clamped slice covering all of its input returns that input.
    EXPECT_TRUE(hi.Slice(-5).SharesWith(hi));
}

// Empty separators split into single units, and empty text split by one yields no pieces; "aaaa"
// split by "aa" yields three empty pieces, one before, one between and one after the two matches.
TEST(StringTest, SplitKeepsEmptyPieces) {
    EXPECT_EQ(Pieces(String("").Split("|")), std::vector<std::string>{""});
    EXPECT_EQ(String("").Split("").Length(), 0);
    EXPECT_EQ(Pieces(String("abc").Split("")), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Pieces(String("a|b|").Split("|")), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(Pieces(String("a||b").Split("|")), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(Pieces(String("|a").Split("|")), (std::vector<std::string>{"", "a"}));
    EXPECT_EQ(Pieces(String("aaaa").Split("aa")), (std::vector<std::string>{"", "", ""}));
}

TEST(StringTest, JoinAndReplace) {
    Array<String> parts = String("x,y,z").Split(",");
    EXPECT_EQ(String("--").Join(parts).ToUtf8(), "x--y--z");
    EXPECT_EQ(String("-").Join(Array<String>()).Length(), 0);
    EXPECT_EQ(String("aXa").Replace("a", "cd").ToUtf8(), "cdXcd");
    // Matches are taken left to right without overlap: "aaa" gives one "aa" match and a leftover
    // "a", so the result is "ca".
    EXPECT_EQ(String("aaa").Replace("aa", "c").ToUtf8(), "ca");
    EXPECT_EQ(String("a&b").Replace("&", "&amp;").ToUtf8(), "a&amp;b");  // never searched again
}

// A negative start is clamped to 0, and an empty needle is found at the start position itself.
TEST(StringTest, FindAndEnds) {
    String s("abcabc");
    EXPECT_EQ(s.Find("bc"), 1);
    EXPECT_EQ(s.Find("bc", 2), 4);
    EXPECT_EQ(s.Find("bc", -7), 1);
    EXPECT_EQ(s.Find("zz"), -1);
    EXPECT_EQ(s.Find("", 3), 3);
    EXPECT_EQ(s.FindLast("abc"), 3);
    EXPECT_EQ(s.FindLast("x"), -1);
    EXPECT_TRUE(s.StartsWith("abc"));
    EXPECT_TRUE(s.EndsWith("cabc"));
    EXPECT_FALSE(String("ab").EndsWith("abc"));
}

TEST(StringTest, TrimAndCase) {
    EXPECT_EQ(String("\t x \r").Trim().ToUtf8(), "x");
    EXPECT_EQ(String("HTTP/1.0 200 ok").ToUpper().ToUtf8(), "HTTP/1.0 200 OK");
    EXPECT_EQ(String("Sound.WAV").ToLower().ToUtf8(), "sound.wav");
}

TEST(StringTest, IntegersRoundTripThroughText) {
    EXPECT_EQ(String(0).ToUtf8(), "0");
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit in an int.
    EXPECT_EQ(String(-2147483647 - 1).ToUtf8(), "-2147483648");
    EXPECT_EQ(String(String(-734).ToUtf8()).ToInt(), -734);
    // Leading spaces are skipped and digits are read until the first non-digit; text with no
    // digits gives 0.
    EXPECT_EQ(String("12abc").ToInt(), 12);
    EXPECT_EQ(String("  -7").ToInt(), -7);
    EXPECT_EQ(String("abc").ToInt(), 0);
    // Only the first 63 characters are read: 63 zeros hide the 1 that follows.
    EXPECT_EQ(String(std::string(63, '0') + "1234567").ToInt(), 0);
}

TEST(StringTest, EightBitConstructionWidensSigned) {
    // As a signed char the byte 0xE9 is -23, which widens to 0xFFE9 rather than 0x00E9.
    String s("\x41\xE9");
    EXPECT_EQ(Units(s), (std::vector<int>{0x41, 0xFFE9}));
}

TEST(StringTest, Utf8IsOneUnitAtATime) {
    const char16_t units[] = {0x41, 0x7C, 0xE9, 0x20AC};
    // Each unit is encoded on its own: 0xE9 becomes C3 A9 and 0x20AC becomes E2 82 AC.
    EXPECT_EQ(String(units, 4).ToUtf8(), "A|\xC3\xA9\xE2\x82\xAC");
}

TEST(StringTest, LoadDecodesMarksAndFallsBackToEightBit) {
    struct Case {
        std::string bytes;
        std::vector<int> units;
    };
    // A cut-off or stray byte sends the whole file down the eight-bit path, where bytes widen
    // without sign; FE FF and FF FE mark big- and little-endian 16-bit text.
    const Case cases[] = {
        {"", {}},
        {"\xFF\xFE", {}},
        {"\xEF\xBB\xBF\x41", {0x41}},
        {"\x41\xC3", {0x41, 0xC3}},                   // cut-off sequence
        {"\xEF\xBB\xBF\x41\xFF", {0x41, 0xFF}},       // stray byte after the mark
        {"\x41\xC3\xA9", {0x41, 0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {std::string("\xFE\xFF\x00\x41\x20\xAC", 6), {0x41, 0x20AC}},
        {std::string("\xFF\xFE\x41\x00\xAC\x20\x33", 7), {0x41, 0x20AC}},  // odd byte ignored
        {"\xF0\x9F\x98\x80", {0xF0, 0x9F, 0x98, 0x80}},  // four-byte forms are not UTF-8 here
    };
    for (const Case& c : cases) EXPECT_EQ(Units(LoadBytes(c.bytes)), c.units) << c.bytes;
}

// Loading goes in blocks of 4096 bytes, and a two-byte character split across the first boundary
// still decodes, so 10000 bytes give 9999 units.
TEST(StringTest, LoadReadsAcrossBlocks) {
    std::string big(10000, 'x');
    big[4095] = '\xC3';  // a two-byte character split across the first block boundary
    big[4096] = '\xA9';
    String text = LoadBytes(big);
    EXPECT_EQ(text.Length(), 9999);
    EXPECT_EQ(text[4095], 0xE9);
}
