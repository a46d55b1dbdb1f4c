// The pure parts of the score scrambling and escaping, shared by the game and the score server:
// the keyword, the 64-entry table derived from a keyword and the game number, and the escape
// codes a submission uses for the characters a URL cannot carry as they are.
#pragma once

#include <array>
#include <string_view>
#include <type_traits>

namespace yorv {

// The keyword the game installs at start-up and the server decodes with.
inline constexpr const char* kScoreKeyword =
    "Wn pkq j5aqz ld Yqyi, y uf8yj zohrl Nyecc the mOOn.  It shall guArd us b0th";

// Entry i is (i + keyword code i mod length + gameNumber) mod 92. The keyword must not be empty.
template <typename Char>
constexpr std::array<int, 64> ScrambleTable(std::basic_string_view<Char> keyword, int gameNumber) {
    std::array<int, 64> table{};
    for (int i = 0; i < 64; ++i) {
        int code = static_cast<std::make_unsigned_t<Char>>(keyword[static_cast<size_t>(i) % keyword.size()]);
        table[static_cast<size_t>(i)] = (i + code + gameNumber) % 92;
    }
    return table;
}

struct ScoreEscape {
    char character;
    std::string_view code;
};

// In the order the game applies them; no code contains a character replaced after it.
inline constexpr std::array<ScoreEscape, 19> kScoreEscapes{{
    {'&', "*!A!*"}, {'\\', "*!B!*"}, {'\'', "*!C!*"}, {'`', "*!D!*"}, {'"', "*!E!*"}, {'/', "*!F!*"}, {'>', "*!G!*"},
    {'#', "*!H!*"}, {'^', "*!I!*"},  {'{', "*!J!*"},  {'}', "*!K!*"}, {'<', "*!L!*"}, {'|', "*!M!*"}, {'%', "*!P!*"},
    {'?', "*!Q!*"}, {'+', "*!R!*"},  {'$', "*!S!*"},  {',', "*!T!*"}, {' ', "*!U!*"},
}};

}  // namespace yorv
