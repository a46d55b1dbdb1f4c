// Decoding what the game sends: every text the game can make reads back to its fields, and
// anything the game would not send is refused.
#include <gtest/gtest.h>

#include "GameSubmission.h"
#include "Submission.h"

using namespace scoreserver;
using servertest::GameScore;
using servertest::PlainScoreText;
using servertest::ScrambledAndEscaped;

namespace {

// A 13-character name whose scrambled form, at the name's positions, begins with target.
std::string NameScramblingTo(const std::string& target) {
    // Both settings are made before the scrambler table is read below.
    yorv::SetGameNumber(514);
    yorv::SetKeyword(yorv::kScoreKeyword);
    std::string name;
    int sum = 0;
    // The running sum over the first 31 positions is taken mod 92. Positions 0 to 17 only advance
    // it, and 18 to 30 give the 13 name characters. Each character is the wanted one shifted back
    // by the sum, so scrambling brings it forward again. For example, with wanted '*' (42) and a
    // sum of 50: (42 - 32 - 50) % 92 is -40, adding 92 gives 52, and 52 + 32 gives 'T'. The double
    // modulo keeps negative differences in 0 to 91, so every result lies between ' ' and '{'.
    // Positions past the target are padded with 'x'.
    for (int i = 0; i < 31; ++i) {
        sum = (sum + yorv::scrambler.table[i % 64]) % 92;
        if (i < 18) continue;
        char wanted = static_cast<size_t>(i - 18) < target.size() ? target[i - 18] : 'x';
        name += static_cast<char>(((wanted - 32 - sum) % 92 + 92) % 92 + 32);
    }
    return name;
}

}  // namespace

// The cases cover both 32-bit extremes, blank and symbol-only names, and names whose scrambled
// form contains escape-like sequences.
TEST(SubmissionTest, EveryTextTheGameMakesReadsBack) {
    struct Case {
        std::string name;
        int easy, count, normal, hard;
    };
    const Case cases[] = {
        {"Tester       ", 4321, 9, 0, 0},
        {"             ", 1, 0, 2, 3},
        {"{Brace{ & *!a", 2147483647, 2147483647, -2147483647 - 1, -5},
        {"!*!*!*!*!*!*!", 0, 0, 0, 0},
        {"~|}`\\\"'<>#^%?", 50, 1, 60, 70},
        // The scrambled name carries "*!A!*" and "*!K" literally: the server must not take the
        // first for "&" nor refuse the second.
        {NameScramblingTo("*!A!*"), 10, 1, 0, 0},
        {NameScramblingTo("*!K*!Z!*!*!"), 11, 2, 0, 0},
    };
    for (const Case& c : cases) {
        std::string escaped = GameScore("20240101101010123", c.name, c.easy, c.count, c.normal, c.hard);
        std::optional<Submission> s = DecodeSubmission(escaped);
        ASSERT_TRUE(s) << c.name << " -> " << escaped;
        EXPECT_EQ(s->identity, "20240101101010123");
        // The game scrambles characters above "{" like a space.
        std::string sent = c.name;
        for (char& ch : sent)
            if (ch > '{') ch = ' ';
        EXPECT_EQ(s->name, sent);
        EXPECT_EQ(s->version, 1);
        EXPECT_EQ(s->bests[0].score, c.easy);
        EXPECT_EQ(s->bests[0].count, c.count);
        EXPECT_EQ(s->bests[1].score, c.normal);
        EXPECT_EQ(s->bests[2].score, c.hard);
    }
    // The scrambled text really contains "*!A!*", so the case does test that sequence and does not
    // pass by chance.
    EXPECT_NE(GameScore("20240101101010123", NameScramblingTo("*!A!*"), 10, 1).find("*!A!*"), std::string::npos);
}

TEST(SubmissionTest, RefusesWhatTheGameWouldNotSend) {
    const std::string id = "20240101101010123", name = "Tester       ";
    std::string valid = PlainScoreText(id, name, 100);
    // replace on a std::string throws std::out_of_range when find gives npos, so each from text
    // must appear in valid.
    auto replaced = [&valid](const std::string& from, const std::string& to) {
        std::string text = valid;
        return text.replace(text.find(from), from.size(), to);
    };
    const std::pair<const char*, std::string> scrambled[] = {
        {"wrong game number", replaced("{0514{", "{0513{")},
        {"other mode", replaced("{0000{", "{0001{")},
        {"identity of 16 digits", valid.substr(1)},
        {"identity with a letter", replaced("2024", "2O24")},
        {"name of 12 characters", replaced("Tester       ", "Tester      ")},
        {"name of 14 characters", replaced("Tester       ", "Tester        ")},
        {"no closing marker", replaced("YORV{", "")},
        {"marker not closed", replaced("YORV{", "YORV")},
        {"text after the marker", valid + "1{"},
        {"leading zero", replaced("{100{", "{0100{")},
        {"minus zero", replaced("{100{", "{-0{")},
        {"beyond 32 bits", replaced("{100{", "{2147483648{")},
        {"empty score", replaced("{100{", "{{")},
        {"a difficulty missing", replaced("{0{0{YORV{", "{YORV{")},
        {"version of 3 digits", replaced("{0001{", "{001{")},
        {"empty", ""},
    };
    // These texts are scrambled and escaped correctly, so each refusal comes from a field check
    // and not from the escaping.
    for (const auto& [what, plain] : scrambled) EXPECT_FALSE(DecodeSubmission(ScrambledAndEscaped(plain))) << what;

    // This group changes the escaped text directly, after a check that the untouched text decodes.
    std::string good = GameScore(id, name, 100);
    ASSERT_TRUE(DecodeSubmission(good));
    const std::pair<const char*, std::string> escaped[] = {
        {"unknown code", good + "*!N!*"},
        {"a raw space", good.substr(0, 5) + " " + good.substr(5)},
        {"a raw ampersand", good.substr(0, 5) + "&" + good.substr(5)},
        {"a character above 123", good.substr(0, 5) + "~" + good.substr(5)},
        {"a control character", good.substr(0, 5) + "\n" + good.substr(5)},
        {"cut short", good.substr(0, good.size() - 1)},
        {"far too long", std::string(100000, 'a')},
        {"codes only", std::string(5 * 120, '*')},
    };
    for (const auto& [what, text] : escaped) EXPECT_FALSE(DecodeSubmission(text)) << what;
}

TEST(SubmissionTest, ManyAmbiguousCodesStayCheap) {
    // Every "*!A!*" can be read two ways; the search is bounded, so this returns at once.
    std::string text;
    // 125 codes of five characters make 625 characters. Two readings for each code would give
    // 2^125 combinations if the search had no bound.
    for (int i = 0; i < 125; ++i) text += "*!A!*";
    EXPECT_FALSE(DecodeSubmission(text));
}
