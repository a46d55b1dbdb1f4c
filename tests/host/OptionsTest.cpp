/*
 * Tests the command-line parser and the script parser reached through Options.h. Parse builds a
 * full argument vector and hands its count and array to ParseOptions, whose result carries either
 * filled options or an error text. The option tests check that accepted flags fill their fields
 * and that each rejected argument list yields no options and a non-empty error. The script tests
 * check that each line kind becomes one event with its action, code, position or file, and that a
 * bad line gives an error starting with file, line and expectation, with no events kept.
 */
#include <gtest/gtest.h>

#include <vector>

#include "GameRun.h"
#include "host/Options.h"

using host::ParseOptions;
using host::ParseScript;
using host::ScriptAction;

namespace {
host::ParseResult Parse(std::vector<const char*> args) {
    // ParseOptions expects a program name first, so the tested arguments start at index 1 as on a
    // real command line.
    args.insert(args.begin(), "orvanel");
    return ParseOptions(static_cast<int>(args.size()), args.data());
}
}  // namespace

TEST(OptionsTest, AcceptsTheAutomationOptions) {
    auto result = Parse({"--frames", "120", "--fixed-clock"});
    ASSERT_TRUE(result.options) << result.error;
    EXPECT_EQ(result.options->frames, 120);
    EXPECT_TRUE(result.options->fixedClock);
    EXPECT_TRUE(Parse({"--help"}).options->help);
}

TEST(OptionsTest, RejectsWhatItCannotUse) {
    // In order: a missing count, zero, trailing junk, a negative count, a missing script path, an
    // unknown option, a word without dashes, and a script path that cannot be read, which must
    // already fail while parsing.
    const std::vector<std::vector<const char*>> bad = {
        {"--frames"}, {"--frames", "0"}, {"--frames", "12x"}, {"--frames", "-3"}, {"--script"},
        {"--bogus"},  {"frames"},        {"--script", "/nonexistent/script.txt"},
    };
    for (const auto& args : bad) {
        auto result = Parse(args);
        // Parse takes its vector by value, so args[0] is still the first tested argument, not the
        // program name.
        EXPECT_FALSE(result.options) << args[0];
        EXPECT_FALSE(result.error.empty());
    }
}

TEST(ScriptTest, ParsesEveryEventKind) {
    // The comment line, the blank line and the trailing comment add no events, so eleven lines
    // give nine.
    auto script = ParseScript(
        "# a comment\n\n1 key-down 65\n2 key-up 65  # trailing comment\n3 char 233\n"
        "4 mouse-down 0 10.5 20\n5 mouse-up 2 1 2\n6 mouse-move -3 4\n7 close\n"
        "8 screenshot out.png\n9 quit\n",
        "s.txt");
    ASSERT_EQ(script.error, "");
    ASSERT_EQ(script.events.size(), 9u);
    EXPECT_EQ(script.events[0].action, ScriptAction::KeyDown);
    EXPECT_EQ(script.events[0].code, 65);
    EXPECT_EQ(script.events[2].code, 233);
    EXPECT_FLOAT_EQ(script.events[3].x, 10.5f);
    EXPECT_EQ(script.events[4].code, 2);
    // mouse-move takes no button, so its first number is x.
    EXPECT_FLOAT_EQ(script.events[5].x, -3.0f);
    EXPECT_EQ(script.events[6].action, ScriptAction::Close);
    EXPECT_EQ(script.events[7].file, "out.png");
    EXPECT_EQ(script.events[8].update, 9);
}

TEST(ScriptTest, BadLinesNameFileLineAndExpectation) {
    const std::pair<const char*, const char*> cases[] = {
        {"1 key-down\n", "s.txt:1: expected 'key-down CODE'"},
        {"\n\n0 quit\n", "s.txt:3: expected an update number"},
        {"x quit\n", "s.txt:1: expected an update number"},
        {"4 jump\n", "s.txt:1: unknown event 'jump'"},
        {"4 mouse-down 5 1 1\n", "s.txt:1: expected 'mouse-down BUTTON X Y'"},
        {"4 screenshot shot.jpg\n", "s.txt:1: expected 'screenshot FILE.png'"},
        {"4 quit now\n", "s.txt:1: expected 'quit'"},
        {"4 key-down 512\n", "s.txt:1: expected 'key-down CODE'"},
    };
    for (auto [text, message] : cases) {
        auto script = ParseScript(text, "s.txt");
        // rfind at position 0 checks only that the error starts with the message, leaving room for
        // more text after it.
        EXPECT_EQ(script.error.rfind(message, 0), 0u) << script.error;
        EXPECT_TRUE(script.events.empty());
    }
}
