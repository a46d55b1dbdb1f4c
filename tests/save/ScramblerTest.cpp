/*
 * Tests how the scrambler table is built from the keyword and game number, and how Scramble maps
 * text to printable output. The table is global, so each test sets the game number and keyword
 * first.
 */
#include <gtest/gtest.h>

#include "kit/State.h"
#include "save/Scrambler.h"

using namespace yorv;
using rt::String;

TEST(ScramblerTest, TableFollowsKeywordAndGameNumber) {
    // A negative game number is stored as its absolute value.
    SetGameNumber(-514);
    EXPECT_EQ(flow.gameNum, 514);
    SetKeyword(kScoreKeyword);
    // 'W' = 87: (0 + 87 + 514) mod 92 = 49; 'n' = 110: (1 + 110 + 514) mod 92 = 73.
    EXPECT_EQ(scrambler.table[0], 49);
    EXPECT_EQ(scrambler.table[1], 73);
    // Every entry is reduced mod 92, so it lies in 0..91.
    for (int v : scrambler.table) {
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 92);
    }
    // Keyword character 75 wraps to 0 (the keyword has 75 characters): entry 75 is past 63.
    EXPECT_EQ(scrambler.table[63], (63 + kScoreKeyword[63] + 514) % 92);
}

// An empty keyword leaves the table unchanged. The real keyword is set again at the end because
// later tests share the table.
TEST(ScramblerTest, EmptyKeywordKeepsTheTable) {
    SetGameNumber(514);
    SetKeyword(kScoreKeyword);
    auto before = scrambler.table;
    SetKeyword(String());
    EXPECT_EQ(scrambler.table, before);
    SetKeyword(kScoreKeyword);
}

TEST(ScramblerTest, OutputIsPrintableAndOutsideCharactersScrambleLikeSpace) {
    SetGameNumber(514);
    SetKeyword(kScoreKeyword);
    EXPECT_EQ(Scramble(String()).Length(), 0);
    String text("Hello|world}~ 2024");
    String out = Scramble(text);
    ASSERT_EQ(out.Length(), text.Length());
    // Output lies between 32 and 32 + 91 = 123.
    for (int i = 0; i < out.Length(); ++i) {
        EXPECT_GE(out[i], 32);
        EXPECT_LE(out[i], 123);
    }
    // '|' and '~' scramble exactly as a space would at the same position.
    EXPECT_EQ(Scramble("a|b")[1], Scramble("a b")[1]);
    EXPECT_EQ(Scramble("a~b")[1], Scramble("a b")[1]);
    // First character: k = 'H' - 32 = 40, a = 49, (40 + 49) mod 92 + 32 = 121.
    EXPECT_EQ(out[0], 121);
    // Second: a = (49 + 73) mod 92 = 30; 'e' - 32 = 69; (69 + 30) mod 92 + 32 = 39.
    EXPECT_EQ(out[1], 39);
}
