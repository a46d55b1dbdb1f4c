// Script files: every line kind becomes the neutral event or command it names, and a bad line
// makes the whole script unusable with its file, line number and expectation.
#include <gtest/gtest.h>

#include "host/Script.h"

using host::EventKind;
using host::ParseScript;
using host::ScriptCommand;

TEST(ScriptTest, InputLinesBecomeNeutralEvents) {
    auto script = ParseScript(
        "# a comment\n\n1 key-down 65\n2 key-up 65  # trailing comment\n3 char 233\n"
        "4 mouse-down 0 10.5 20\n5 mouse-up 2 1 2\n6 mouse-move -3 4\n7 close\n",
        "s.txt");
    ASSERT_EQ(script.error, "");
    struct Expected {
        int update;
        EventKind kind;
        int code;
        float x, y;
    };
    // mouse-move has no button, so its code stays 0 and both numbers are the position; key, char
    // and close lines leave x and y at 0.
    const Expected expected[] = {
        {1, EventKind::KeyDown, 65, 0, 0},    {2, EventKind::KeyUp, 65, 0, 0},
        {3, EventKind::Char, 233, 0, 0},      {4, EventKind::MouseDown, 0, 10.5f, 20},
        {5, EventKind::MouseUp, 2, 1, 2},     {6, EventKind::MouseMove, 0, -3, 4},
        {7, EventKind::Close, 0, 0, 0},
    };
    ASSERT_EQ(script.events.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const host::ScriptEvent& step = script.events[i];
        EXPECT_EQ(step.update, expected[i].update) << i;
        // Every input line, close included, is an Input command whose neutral event sits in
        // step.input.
        EXPECT_EQ(step.command, ScriptCommand::Input) << i;
        EXPECT_EQ(step.input.kind, expected[i].kind) << i;
        EXPECT_EQ(step.input.code, expected[i].code) << i;
        EXPECT_FLOAT_EQ(step.input.x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(step.input.y, expected[i].y) << i;
    }
}

// screenshot and quit become commands rather than input events; only screenshot keeps a file name.
TEST(ScriptTest, CommandsAreNoInput) {
    auto script = ParseScript("8 screenshot out.png\n9 quit\n", "s.txt");
    ASSERT_EQ(script.error, "");
    ASSERT_EQ(script.events.size(), 2u);
    EXPECT_EQ(script.events[0].command, ScriptCommand::Screenshot);
    EXPECT_EQ(script.events[0].file, "out.png");
    EXPECT_EQ(script.events[1].command, ScriptCommand::Quit);
    EXPECT_EQ(script.events[1].update, 9);
}

// The cases match the option parser's script cases, plus close, which takes no argument.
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
        {"4 close 1\n", "s.txt:1: expected 'close'"},
    };
    for (auto [text, message] : cases) {
        // Each case holds one bad line, so any events parsed before it would show only through a
        // non-empty list.
        auto script = ParseScript(text, "s.txt");
        EXPECT_EQ(script.error.rfind(message, 0), 0u) << script.error;
        // A failing line leaves no events at all, so a script cannot half run.
        EXPECT_TRUE(script.events.empty());
    }
}
