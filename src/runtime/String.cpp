/*
 * Implements the engine's text values: each String points at one malloc'd block holding a holder
 * count, a length and the 16-bit units, and copies share that block. Allocate makes each new block
 * with a count of one, the private Rep constructor adopts it, and Retain and Release move the
 * count, freeing the block when its last holder lets go. Every empty result points at the static
 * nullRep, which is counted but never freed. Several operations hand back their input when nothing
 * changes. Conversions to and from UTF-8 and 8-bit bytes, file decoding and a UTF-8 check sit
 * alongside.
 */
#include "runtime/String.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <new>
#include <vector>

namespace rt {

// A header followed by `length` code units; no terminator.
struct String::Rep {
    // Number of String values pointing at this block; Release frees it when the last one lets go.
    int32_t refs;
    int32_t length;
    char16_t* Units() noexcept { return reinterpret_cast<char16_t*>(this + 1); }
};

// The one empty representation. It is never freed: its count only counts.
String::Rep String::nullRep{1, 0};

namespace {


bool UnitsEqual(const char16_t* a, const char16_t* b, int count) {
    // Compares raw bytes, so equal means the same code units with no case or normalisation rules;
    // a count of 0 is always equal.
    return std::memcmp(a, b, static_cast<size_t>(count) * sizeof(char16_t)) == 0;
}

// Encodes one 16-bit unit on its own in one to three bytes; for example 0xE9 becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, unsigned unit) {
    if (unit < 0x80) {
        out += static_cast<char>(unit);
    } else if (unit < 0x800) {
        out += static_cast<char>(0xC0 | (unit >> 6));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (unit >> 12));
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    }
}

}  // namespace

String::Rep* String::Allocate(int length) {
    // A request for no units, or a negative count, hands out the shared empty block with one more
    // holder instead of allocating.
    if (length <= 0) {
        Rep* rep = &nullRep;
        ++rep->refs;
        return rep;
    }
    // Header plus two bytes per unit; the units are left unset, so each caller fills all of them
    // before use.
    size_t bytes = sizeof(Rep) + static_cast<size_t>(length) * sizeof(char16_t);
    void* memory = std::malloc(bytes);
    if (!memory) throw std::bad_alloc();
    Rep* rep = static_cast<Rep*>(memory);
    rep->refs = 1;
    rep->length = length;
    return rep;
}

String::String() noexcept : rep_(&nullRep) { ++rep_->refs; }

String::String(const char16_t* units, int count) : rep_(Allocate(count)) {
    if (count > 0) std::memcpy(rep_->Units(), units, static_cast<size_t>(count) * sizeof(char16_t));
}

String::String(const char* text) : rep_(Allocate(text ? static_cast<int>(std::strlen(text)) : 0)) {
    for (int i = 0; i < rep_->length; ++i)
        rep_->Units()[i] = static_cast<char16_t>(static_cast<signed char>(text[i]));
}

String::String(int value) {
    // Digits from the end, as "%i" writes them; the magnitude is taken unsigned so that the
    // smallest int has one too.
    char16_t digits[12];
    int at = 12;
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        digits[--at] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    // For -305 the loop writes 5, 0 and 3 backwards, then the sign, leaving at == 8 and four units
    // to copy.
    if (value < 0) digits[--at] = u'-';
    rep_ = Allocate(12 - at);
    std::memcpy(rep_->Units(), digits + at, static_cast<size_t>(12 - at) * sizeof(char16_t));
}

String::String(const String& other) noexcept : rep_(other.rep_) { Retain(); }

// The moved-from value is left holding the empty text, counted like any other holder, so its later
// release stays balanced.
String::String(String&& other) noexcept : rep_(other.rep_) {
    other.rep_ = &nullRep;
    ++other.rep_->refs;
}

String& String::operator=(const String& other) noexcept {
    // Retaining before releasing keeps self-assignment from freeing the block it is about to point
    // at.
    other.Retain();
    Release();
    rep_ = other.rep_;
    return *this;
}

String& String::operator=(String&& other) noexcept {
    if (this != &other) {
        Release();
        rep_ = other.rep_;
        other.rep_ = &nullRep;
        ++other.rep_->refs;
    }
    return *this;
}

String::~String() { Release(); }

void String::Retain() const noexcept { ++rep_->refs; }

void String::Release() noexcept {
    // Only the last holder of a real block frees it; the empty block is only ever counted down.
    if (rep_->refs == 1 && rep_ != &nullRep)
        std::free(rep_);
    else
        --rep_->refs;
}

String String::FromChar(int unit) {
    char16_t c = static_cast<char16_t>(unit);
    return String(&c, 1);
}

int String::Length() const noexcept { return rep_->length; }
int String::operator[](int index) const noexcept { return rep_->Units()[index]; }
const char16_t* String::Data() const noexcept { return rep_->Units(); }
int String::RefCount() const noexcept { return rep_->refs; }

String String::operator+(const String& other) const {
    // An empty side returns the other operand itself, sharing its block instead of copying.
    if (rep_->length == 0) return other;
    if (other.rep_->length == 0) return *this;
    Rep* rep = Allocate(rep_->length + other.rep_->length);
    std::memcpy(rep->Units(), rep_->Units(), rep_->length * sizeof(char16_t));
    std::memcpy(rep->Units() + rep_->length, other.rep_->Units(), other.rep_->length * sizeof(char16_t));
    return String(rep);
}

// Builds a new joined String and assigns it, so other holders of the old text keep seeing it
// unchanged.
String& String::operator+=(const String& other) { return *this = *this + other; }

String operator+(const char* left, const String& right) { return String(left) + right; }

bool String::operator==(const String& other) const noexcept {
    return rep_->length == other.rep_->length && UnitsEqual(rep_->Units(), other.rep_->Units(), rep_->length);
}

String String::Slice(int from) const { return Slice(from, rep_->length); }

String String::Slice(int from, int to) const {
    int length = rep_->length;
    // Negative bounds count from the end: on a length of 5, Slice(-2) becomes Slice(3, 5). A start
    // still below zero is raised to zero and one past the end is lowered to the length.
    if (from < 0) {
        from += length;
        if (from < 0) from = 0;
    } else if (from > length) {
        from = length;
    }
    if (to < 0)
        to += length;
    else if (to > length)
        to = length;
    // An empty or reversed range, including an end still negative after adjustment, gives the
    // empty text; the whole range shares this block.
    if (from >= to) return String();
    if (from == 0 && to == length) return *this;
    return String(rep_->Units() + from, to - from);
}

int String::Find(const String& sub, int start) const {
    if (start < 0) start = 0;
    int n = sub.rep_->length;
    // An empty sub matches at start whenever start is at most the length; a start past the end
    // finds nothing.
    for (int i = start; i + n <= rep_->length; ++i)
        if (UnitsEqual(rep_->Units() + i, sub.rep_->Units(), n)) return i;
    return -1;
}

int String::FindLast(const String& sub) const {
    int n = sub.rep_->length;
    for (int i = rep_->length - n; i >= 0; --i)
        if (UnitsEqual(rep_->Units() + i, sub.rep_->Units(), n)) return i;
    return -1;
}

bool String::StartsWith(const String& sub) const {
    return rep_->length >= sub.rep_->length && UnitsEqual(rep_->Units(), sub.rep_->Units(), sub.rep_->length);
}

bool String::EndsWith(const String& sub) const {
    return rep_->length >= sub.rep_->length &&
           UnitsEqual(rep_->Units() + rep_->length - sub.rep_->length, sub.rep_->Units(), sub.rep_->length);
}

Array<String> String::Split(const String& separator) const {
    int length = rep_->length;
    int sepLength = separator.rep_->length;
    // An empty separator splits into one text per unit, and empty text into no pieces at all.
    if (sepLength == 0) {
        Array<String> units(length);
        for (int i = 0; i < length; ++i) units[i] = FromChar(rep_->Units()[i]);
        return units;
    }
    int count = 0;
    // First pass counts non-overlapping matches, searching again after each match's end, to size
    // the array.
    for (int i = Find(separator); i >= 0; i = Find(separator, i + sepLength)) ++count;
    Array<String> pieces(count + 1);
    if (count == 0) {
        pieces[0] = *this;
        return pieces;
    }
    int start = 0;
    for (int k = 0; k < count; ++k) {
        int at = Find(separator, start);
        // Second pass takes the text between matches, so "a||b" split on "|" gives "a", "" and
        // "b"; the remainder after the last match is empty when the text ends with the separator.
        pieces[k] = Slice(start, at);
        start = at + sepLength;
    }
    pieces[count] = Slice(start);
    return pieces;
}

String String::Join(const Array<String>& pieces) const {
    int count = pieces.Length();
    if (count == 0) return String();
    if (count == 1) return pieces[0];
    // The total is summed in a long before one allocation; three pieces of lengths 2, 0 and 4
    // joined by ", " need 2 * 2 + 6 = 10 units.
    long total = static_cast<long>(count - 1) * rep_->length;
    for (const String& piece : pieces) total += piece.Length();
    Rep* rep = Allocate(static_cast<int>(total));
    char16_t* out = rep->Units();
    for (int k = 0; k < count; ++k) {
        if (k > 0) {
            std::memcpy(out, rep_->Units(), rep_->length * sizeof(char16_t));
            out += rep_->length;
        }
        std::memcpy(out, pieces[k].Data(), pieces[k].Length() * sizeof(char16_t));
        out += pieces[k].Length();
    }
    return String(rep);
}

String String::Replace(const String& find, const String& with) const {
    // An empty search text matches nowhere: the text comes back unchanged.
    if (find.Length() == 0) return *this;
    Array<String> pieces = Split(find);
    // No match returns this text itself, shared; otherwise the pieces between matches are joined
    // with the replacement.
    if (pieces.Length() == 1) return *this;
    return with.Join(pieces);
}

String String::Trim() const {
    // Units up to 32 (space and the control units below it) are cut from both ends; all-blank text
    // becomes empty.
    int start = 0, end = rep_->length;
    while (start < end && rep_->Units()[start] <= 32) ++start;
    while (end > start && rep_->Units()[end - 1] <= 32) --end;
    return Slice(start, end);
}

template <typename Map>
String String::MapUnits(Map map) const {
    int length = rep_->length;
    int i = 0;
    while (i < length && static_cast<char16_t>(map(rep_->Units()[i])) == rep_->Units()[i]) ++i;
    if (i == length) return *this;
    Rep* rep = Allocate(length);
    std::memcpy(rep->Units(), rep_->Units(), i * sizeof(char16_t));
    for (; i < length; ++i) rep->Units()[i] = static_cast<char16_t>(map(rep_->Units()[i]));
    return String(rep);
}

String String::ToUpper() const {
    // Each unit is mapped on its own through the C library's wide-character case rules for the
    // current locale, so the length never changes.
    return MapUnits([](char16_t c) { return std::towupper(static_cast<wint_t>(c)); });
}

String String::ToLower() const {
    return MapUnits([](char16_t c) { return std::towlower(static_cast<wint_t>(c)); });
}

int String::ToInt() const {
    char buffer[64];
    int n = rep_->length < 63 ? rep_->length : 63;
    // Only the low byte of each of the first 63 units is read, and the buffer is NUL-terminated
    // for strtol.
    for (int i = 0; i < n; ++i) buffer[i] = static_cast<char>(rep_->Units()[i] & 0xFF);
    buffer[n] = 0;
    // atoi on out-of-range text is undefined; strtol clamps, which reads back every value we wrote.
    long value = std::strtol(buffer, nullptr, 10);
    // strtol skips leading white space, stops at the first non-digit and gives 0 when no digits
    // start the text, so " 42x" reads as 42; values outside the 32-bit range are clamped to its
    // ends.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int>(value);
}

String String::Strdup() const { return String(rep_->Units(), rep_->length); }

std::string String::ToUtf8() const {
    std::string out;
    out.reserve(static_cast<size_t>(rep_->length));
    for (int i = 0; i < rep_->length; ++i) AppendUtf8(out, rep_->Units()[i]);
    return out;
}

std::string String::ToAscii() const {
    std::string out(static_cast<size_t>(rep_->length), '\0');
    for (int i = 0; i < rep_->length; ++i) out[static_cast<size_t>(i)] = static_cast<char>(rep_->Units()[i] & 0xFF);
    return out;
}

String String::FromUtf8(std::string_view bytes) {
    std::vector<char16_t> units;
    units.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    bool valid = true;
    for (size_t i = 0; i < n && valid;) {
        unsigned lead = p[i];
        if (lead < 0x80) {
            units.push_back(static_cast<char16_t>(lead));
            i += 1;
        } else if ((lead & 0xE0) == 0xC0 && i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
            // Two-byte form: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
            units.push_back(static_cast<char16_t>(((lead & 0x1F) << 6) | (p[i + 1] & 0x3F)));
            i += 2;
        } else if ((lead & 0xF0) == 0xE0 && i + 2 < n && (p[i + 1] & 0xC0) == 0x80 &&
                   (p[i + 2] & 0xC0) == 0x80) {
            // The cast to 16 bits drops the lead's high marker bits, keeping its low four as the
            // top of the unit.
            units.push_back(static_cast<char16_t>((lead << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F)));
            i += 3;
        } else {
            valid = false;
        }
    }
    if (!valid) {
        // After any failure the whole input, not just the rest, is taken as one unit per byte, so
        // a lone 0xE9 byte becomes the unit 0xE9.
        units.clear();
        for (size_t i = 0; i < n; ++i) units.push_back(static_cast<char16_t>(p[i]));
    }
    return String(units.data(), static_cast<int>(units.size()));
}

String String::Load(std::FILE* file) {
    std::string bytes;
    char block[4096];
    for (;;) {
        size_t n = std::fread(block, 1, sizeof block, file);
        bytes.append(block, n);
        // A short block ends the loop, whether the file ended or the read failed.
        if (n < sizeof block) break;
    }
    return FromFileBytes(bytes);
}

String String::FromFileBytes(std::string_view bytes) {
    size_t size = bytes.size();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    // A UTF-16 byte-order mark picks the byte order: FE FF is big-endian, FF FE little-endian; the
    // mark is not kept and an odd final byte is dropped.
    if (size >= 2 && ((p[0] == 0xFE && p[1] == 0xFF) || (p[0] == 0xFF && p[1] == 0xFE))) {
        bool bigEndian = p[0] == 0xFE;
        std::vector<char16_t> units;
        for (size_t i = 2; i + 1 < size; i += 2)
            units.push_back(static_cast<char16_t>(bigEndian ? (p[i] << 8) | p[i + 1] : (p[i + 1] << 8) | p[i]));
        return String(units.data(), static_cast<int>(units.size()));
    }
    std::string_view text = bytes;
    // A UTF-8 mark is removed before decoding; without one the bytes still go to FromUtf8.
    if (size > 2 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) text.remove_prefix(3);
    return FromUtf8(text);
}

bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
        unsigned char lead = byte(i);
        // The lead gives the count of continuation bytes; 0x80 to 0xC1 and 0xF5 upward are no lead
        // and fail, as do too few bytes after it.
        int extra = lead < 0x80 ? 0 : lead >= 0xC2 && lead <= 0xDF ? 1 : lead >= 0xE0 && lead <= 0xEF ? 2
                  : lead >= 0xF0 && lead <= 0xF4 ? 3 : -1;
        if (extra < 0 || bytes.size() - i <= static_cast<std::size_t>(extra)) return false;
        // 0x3F >> extra masks the payload bits of the lead: 0x1F, 0x0F or 0x07 for 1, 2 or 3
        // continuations.
        std::uint32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80) return false;
            c = (c << 6) | (byte(i + k) & 0x3F);
        }
        static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        // Rejects longer-than-needed forms (E0 80 80 decodes to 0, below 0x800), values past
        // 0x10FFFF and the surrogate range.
        if (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        i += 1 + extra;
    }
    return true;
}

}  // namespace rt
