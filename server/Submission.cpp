#include "Submission.h"

#include <charconv>
#include <vector>

#include "save/ScrambleTable.h"

namespace scoreserver {

namespace {

// The running sum the game adds at each position; it does not depend on the text.
constexpr std::array<int, kMaxPlainLength> RunningSums() {
    std::array<int, 64> table = yorv::ScrambleTable(std::string_view(yorv::kScoreKeyword), kGameNumber);
    std::array<int, kMaxPlainLength> sums{};
    int sum = 0;
    for (size_t i = 0; i < sums.size(); ++i) {
        sum = (sum + table[i % 64]) % 92;
        sums[i] = sum;
    }
    return sums;
}

constexpr std::array<int, kMaxPlainLength> kRunningSums = RunningSums();

char UnscrambleAt(size_t position, char scrambled) {
    return static_cast<char>(((scrambled - 32 - kRunningSums[position]) % 92 + 92) % 92 + 32);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a plain character can stand at this position of any valid text: prunes wrong readings
// of the escape codes early.
bool PlausibleAt(size_t position, char c) {
    if (position >= kMaxPlainLength) return false;
    if (position < 17) return IsDigit(c);
    if (position == 17 || position == 31) return c == '{';
    if (position < 31) return true;
    if (position < 36) return c == "0514"[position - 32];
    if (position == 36 || position == 41 || position == 46) return c == '{';
    if (position < 46) return IsDigit(c);
    return IsDigit(c) || c == '-' || c == '{' || c == 'Y' || c == 'O' || c == 'R' || c == 'V';
}

// A character the game sends as it is (it escapes the others).
bool SentAsIs(char c) {
    if (c < 32 || c > 123) return false;
    for (const yorv::ScoreEscape& escape : yorv::kScoreEscapes)
        if (escape.character == c) return false;
    return true;
}

// The character an escape code at the start of text stands for, or 0.
char CodeAt(std::string_view text) {
    if (text.size() < 5 || text.substr(0, 2) != "*!") return 0;
    for (const yorv::ScoreEscape& escape : yorv::kScoreEscapes)
        if (text.substr(0, 5) == escape.code) return escape.character;
    return 0;
}

// A decimal integer as the game writes it: optional "-", no leading zeros, within 32 bits.
std::optional<int> ParseNumber(std::string_view text) {
    std::string_view digits = text.substr(text.starts_with('-') ? 1 : 0);
    if (digits.empty() || (digits.size() > 1 && digits[0] == '0') || text == "-0") return std::nullopt;
    for (char c : digits)
        if (!IsDigit(c)) return std::nullopt;
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool AllDigits(std::string_view text, size_t length) {
    if (text.size() != length) return false;
    for (char c : text)
        if (!IsDigit(c)) return false;
    return true;
}

std::vector<std::string_view> SplitFields(std::string_view text) {
    std::vector<std::string_view> fields;
    for (size_t at; (at = text.find('{')) != std::string_view::npos; text.remove_prefix(at + 1))
        fields.push_back(text.substr(0, at));
    fields.push_back(text);
    return fields;
}

// Tries the readings of the escape codes depth first, unscrambling as it goes; a reading ends
// as soon as a character cannot stand where it falls. Both bounds keep hostile input cheap.
class CodeReader {
public:
    explicit CodeReader(std::string_view escaped) : escaped_(escaped) {}

    std::optional<Submission> Read() {
        Visit(0);
        return found_;
    }

private:
    // Reads escaped_ from at onwards after the plain text so far; leaves plain_ as it found it.
    void Visit(size_t at) {
        size_t mark = plain_.size();
        for (; at < escaped_.size(); ++at) {
            if (--steps_ < 0) break;
            if (char code = CodeAt(escaped_.substr(at))) {
                size_t before = plain_.size();
                if (Append(code)) Visit(at + 5);
                plain_.resize(before);
                if (found_) break;
            }
            if (!SentAsIs(escaped_[at]) || !Append(escaped_[at])) break;
        }
        if (at == escaped_.size() && !found_ && steps_ >= 0 && --readings_ >= 0) found_ = ParseScoreText(plain_);
        plain_.resize(mark);
    }

    bool Append(char scrambled) {
        size_t position = plain_.size();
        if (position >= kMaxPlainLength || scrambled < 32 || scrambled > 123) return false;
        char plain = UnscrambleAt(position, scrambled);
        if (!PlausibleAt(position, plain)) return false;
        plain_.push_back(plain);
        return true;
    }

    std::string_view escaped_;
    std::string plain_;
    std::optional<Submission> found_;
    int steps_ = 16 * kMaxEscapedLength;
    int readings_ = 64;
};

}  // namespace

std::optional<Submission> ParseScoreText(std::string_view plain) {
    if (plain.size() < 48 || plain.size() > kMaxPlainLength) return std::nullopt;
    Submission s;
    s.identity = plain.substr(0, kIdentityLength);
    s.name = plain.substr(18, kNameLength);
    if (!AllDigits(s.identity, kIdentityLength) || plain[17] != '{' || plain[31] != '{') return std::nullopt;
    for (char c : s.name)
        if (c < 32 || c > 123) return std::nullopt;
    std::vector<std::string_view> fields = SplitFields(plain.substr(32));
    // game number, version, mode, a score and a count per difficulty, the marker, and the empty
    // rest after the closing "{".
    if (fields.size() != 3 + 2 * kDifficulties + 2 || fields[0] != "0514" || !AllDigits(fields[1], 4) ||
        fields[2] != "0000" || fields[fields.size() - 2] != "YORV" || !fields.back().empty())
        return std::nullopt;
    s.version = std::stoi(std::string(fields[1]));
    for (int d = 0; d < kDifficulties; ++d) {
        std::optional<int> score = ParseNumber(fields[3 + 2 * d]);
        std::optional<int> count = ParseNumber(fields[4 + 2 * d]);
        if (!score || !count) return std::nullopt;
        s.bests[static_cast<size_t>(d)] = {*score, *count};
    }
    return s;
}

std::optional<Submission> DecodeSubmission(std::string_view escaped) {
    if (escaped.size() > kMaxEscapedLength) return std::nullopt;
    return CodeReader(escaped).Read();
}

}  // namespace scoreserver
