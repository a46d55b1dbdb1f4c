/*
 * Checks command-line parsing: each test hands argument lists to ParseOptions through Parse and
 * reads back the ParseResult, whose options are set on success and whose error holds a message
 * otherwise.
 */
#include <gtest/gtest.h>

#include <vector>

#include "GameRun.h"
#include "shell/Options.h"

using yorv::ParseOptions;

namespace {
// argv's first entry is the program name, so one is put in front and the options proper start at
// the second entry, as ParseOptions receives them from main.
yorv::ParseResult Parse(std::vector<const char*> args) {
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

// Covers a missing value, zero, trailing letters, a negative count, an unknown option, a word
// without dashes and a script file that does not exist.
TEST(OptionsTest, RejectsWhatItCannotUse) {
    const std::vector<std::vector<const char*>> bad = {
        {"--frames"}, {"--frames", "0"}, {"--frames", "12x"}, {"--frames", "-3"}, {"--script"},
        {"--bogus"},  {"frames"},        {"--script", "/nonexistent/script.txt"},
    };
    for (const auto& args : bad) {
        auto result = Parse(args);
        EXPECT_FALSE(result.options) << args[0];
        EXPECT_FALSE(result.error.empty());
    }
}
