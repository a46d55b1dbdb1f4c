#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GameRun.h"
#include "ScreenInput.h"
#include "save/SaveRecord.h"
#include "save/ScoreExchange.h"
#include "shell/NameEntry.h"

using namespace yorv;

namespace {

int Value(char c) { return c - 32; }

void SetName(const std::string& name) {
    for (int i = 0; i < kNameCells; ++i) player.name[i] = i < static_cast<int>(name.size()) ? Value(name[i]) : 0;
}

std::string Name() {
    std::string name;
    for (int i = 0; i < kNameCells; ++i) name += static_cast<char>(player.name[i] + 32);
    return name;
}

}  // namespace

TEST(NameCycleTest, SpecialStepsOfTheCycle) {
    struct Case {
        char from, forwards, backwards;
    };
    const Case cases[] = {
        {' ', 'A', '9'}, {'~', 'A', '}'}, {'>', ' ', '='}, {'!', '"', '~'},
        {'@', 'A', ' '}, {'A', 'B', '@'}, {'M', 'N', 'L'}, {'0', '1', '/'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NextNameChar(Value(c.from)), Value(c.forwards)) << c.from;
        EXPECT_EQ(PreviousNameChar(Value(c.from)), Value(c.backwards)) << c.from;
    }
}

TEST(NameCycleTest, WholeCyclesReturnToTheirStart) {
    // Forwards from a space: A..~ and back to A, never a digit again.
    std::string forwards;
    for (int v = NextNameChar(0); forwards.size() < 100; v = NextNameChar(v)) {
        forwards += static_cast<char>(v + 32);
        if (forwards.size() > 1 && v == Value('A')) break;
    }
    EXPECT_EQ(forwards.front(), 'A');
    EXPECT_EQ(forwards.size(), static_cast<size_t>('~' - 'A' + 2));
    // Backwards from a space: 9..!, ~..A, @ and a space again.
    std::string backwards;
    int v = 0;
    do {
        v = PreviousNameChar(v);
        backwards += static_cast<char>(v + 32);
    } while (v != 0 && backwards.size() < 200);
    EXPECT_EQ(backwards.substr(0, 10), "9876543210");
    EXPECT_EQ(backwards.substr(backwards.size() - 4), "BA@ ");
    EXPECT_EQ(backwards.size(), static_cast<size_t>(('9' - '!' + 1) + ('~' - 'A' + 1) + 2));
}

TEST(MyNameTest, PlaceholderAndPadding) {
    struct Case {
        std::string stored, shown;
    };
    const Case cases[] = {
        {"Name", "Enter Name   "},
        {"", "             "},  // thirteen spaces are a name, not the placeholder
        {"Nam", "Nam          "},
        {"Orvanel Hero!", "Orvanel Hero!"},
    };
    for (const Case& c : cases) {
        SetName(c.stored);
        rt::String name = MyName();
        EXPECT_EQ(name.Length(), 13);
        EXPECT_EQ(name.ToUtf8(), c.shown) << c.stored;
    }
}

class NameEntryInput : public screens_test::ScreenInput {
protected:
    void SetUp() override {
        ScreenInput::SetUp();
        flow.overlay = Overlay::NameEntry;
        SetName("");
    }
    void Update(int times = 1) {
        for (int i = 0; i < times; ++i) {
            Poll();
            EnterName();
        }
    }
    // One update in which these characters were typed, in order.
    void UpdateTyping(const std::vector<int>& characters) {
        Poll();
        for (int c : characters) Type(c);
        EnterName();
    }
    // One update in which the key went down and typed its character, as the host delivers both.
    void PressTyping(int key, int character) {
        Press(key);
        UpdateTyping({character});
    }
    int Selected() const { return flow.menuPos[kNameSelected]; }
};

TEST_F(NameEntryInput, HeldUpRepeatsAfter30Then15ThenEvery2Updates) {
    Update();  // nothing held: the repeat starts from its first delay
    Press(kUp);
    std::string seen;
    for (int update = 0; update < 52; ++update) {
        Update();
        seen += Name()[0];
    }
    // A at once, B after 30 updates, C 15 later, then a letter every 2 updates.
    EXPECT_EQ(seen.substr(0, 30), std::string(30, 'A'));
    EXPECT_EQ(seen.substr(30, 15), std::string(15, 'B'));
    EXPECT_EQ(seen.substr(45, 7), "CCDDEEF");
    Release(kUp);
    Update();
    Press(kUp);
    Update();
    EXPECT_EQ(Name()[0], 'G');  // a new press steps at once
}

TEST_F(NameEntryInput, ButtonOneCarriesTheLetterForwardAndCellsWrap) {
    SetName("M");
    Press(kZ);
    Update();
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(Name().substr(0, 2), "MM");
    Update(3);  // held: the lock keeps it from advancing again
    EXPECT_EQ(Selected(), 1);
    Release(kZ);
    Update();
    flow.menuPos[kNameSelected] = 0;
    Press(kLeft);
    Update();
    EXPECT_EQ(Selected(), 12);  // left from the first cell selects the last
    Release(kLeft);
    Update();
    Press(kRight);
    Update();
    EXPECT_EQ(Selected(), 0);
    Release(kRight);
    Update();
    Press(kX);  // button 2 on the first cell blanks it and stays there
    Update();
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(Name().substr(0, 2), " M");
}

TEST_F(NameEntryInput, EnterFinishesWithoutAdvancingAndSaves) {
    testing_support::TempDir dir;
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    SetName("Orvanel");
    player.idA = 20261212;  // an identity, so that loading keeps the saved name
    player.idB = 120000123;
    flow.menuPos[kNameSelected] = 2;
    Update();
    Press(kEnter);  // Enter is also button 1, yet it never advances
    Update();
    std::filesystem::current_path(previous);
    EXPECT_EQ(flow.overlay, Overlay::None);
    EXPECT_EQ(Exchange().forceSend, 1);
    EXPECT_EQ(Selected(), 2);
    EXPECT_EQ(Name(), "Orvanel      ");
    SetName("");
    InstallRecord(rt::String::FromUtf8(testing_support::ReadFile(dir / ".tavrenstate")));
    EXPECT_EQ(Name(), "Orvanel      ");
}

constexpr int kPastLast = kNameCells;  // the cursor once the last cell has been typed

std::vector<int> Chars(const std::string& text) { return {text.begin(), text.end()}; }

TEST_F(NameEntryInput, TypedCharactersFillTheCellsAndBackspaceErases) {
    struct Case {
        const char* what;
        std::string before;
        int cursor;
        std::vector<int> typed;
        std::string after;
        int cursorAfter;
    };
    const int eAcute = 0xE9, smiley = 0x263A, rightArrow = 0x10027, tab = 9, enter = 13, del = 127;
    const Case cases[] = {
        {"letters", "", 0, Chars("Orvanel"), "Orvanel      ", 7},
        {"digits and signs", "", 0, Chars("R2-D2 ~{}"), "R2-D2 ~{}    ", 9},
        {"over a name, in the middle", "Orvanel", 2, Chars("xy"), "Orxynel      ", 4},
        {"what the font lacks", "Ann", 1, {eAcute, smiley, rightArrow, tab, enter, del}, "Ann          ", 1},
        {"what the font lacks, between letters", "", 0, {'A', eAcute, 'b'}, "Ab           ", 2},
        {"backspace at the start, empty", "", 0, Chars("\b"), "             ", 0},
        {"backspace at the start, on a letter", "Orvanel", 0, Chars("\b"), " rvanel      ", 0},
        {"backspace in the middle, on a letter", "Orvanel", 3, Chars("\b"), "Orv nel      ", 3},
        {"backspace in the middle, empty", "Orv nel", 3, Chars("\b"), "Or  nel      ", 2},
        {"backspace after typing", "", 0, Chars("Bob\b\b"), "B            ", 1},
        {"backspace at the end", "ABCDEFGHIJKLM", kPastLast, Chars("\b\b"), "ABCDEFGHIJK  ", 11},
        {"backspace at the end, then a letter", "ABCDEFGHIJKLM", kPastLast, Chars("\bZ"), "ABCDEFGHIJKLZ", kPastLast},
        {"the last cell", "ABCDEFGHIJKLM", 12, Chars("Z"), "ABCDEFGHIJKLZ", kPastLast},
        {"past the 13th cell", "", 10, Chars("xyzw"), "          xyz", kPastLast},
        {"a full name takes no more", "ABCDEFGHIJKLM", kPastLast, Chars("Q"), "ABCDEFGHIJKLM", kPastLast},
    };
    for (const Case& c : cases) {
        SetName(c.before);
        flow.menuPos[kNameSelected] = c.cursor;
        UpdateTyping(c.typed);
        EXPECT_EQ(Name(), c.after) << c.what;
        EXPECT_EQ(Selected(), c.cursorAfter) << c.what;
        EXPECT_EQ(flow.overlay, Overlay::NameEntry) << c.what;
    }
}

TEST_F(NameEntryInput, TypedWordOverSeveralUpdatesThenBackspaceKey) {
    for (char c : std::string("Ada Lovelace!?")) UpdateTyping({c});  // the 14th is refused
    EXPECT_EQ(Name(), "Ada Lovelace!");
    EXPECT_EQ(Selected(), kPastLast);
    Update();  // nothing typed: the cursor stays past the last cell
    EXPECT_EQ(Selected(), kPastLast);
    PressTyping(8, '\b');  // the Backspace key is also "back", yet it erases and stays
    EXPECT_EQ(flow.overlay, Overlay::NameEntry);
    EXPECT_EQ(Name(), "Ada Lovelace ");
    EXPECT_EQ(Selected(), 12);
    Release(8);
    Update();
    Press(kLeft);  // the arrows move from the typed cursor as before
    Update();
    EXPECT_EQ(Selected(), 11);
}

// Most letter keys are also controls (W up, A left, Z advance, X blank, V finish, Backspace back):
// a key that types does only that until the keyboard's control keys are released.
TEST_F(NameEntryInput, KeysThatTypeDoNotActAsControls) {
    constexpr int kW = 87, kA = 65, kV = 86, kPadUp = input::kJoyButtonBase + 9;
    Update();
    PressTyping(kZ, 'z');
    EXPECT_EQ(Name().substr(0, 2), "z ");
    EXPECT_EQ(Selected(), 1);  // typed once, not advanced again
    Update(3);
    EXPECT_EQ(Selected(), 1);
    Press(kPadUp);  // a pad keeps its controls while the keyboard types
    Update();
    EXPECT_EQ(Name().substr(0, 2), "zA");
    Release(kPadUp);
    Release(kZ);
    Update();
    PressTyping(kW, 'w');
    Update(40);  // held past the repeat delay
    EXPECT_EQ(Name().substr(0, 3), "zw ");
    Release(kW);
    Update();
    PressTyping(kA, 'a');
    PressTyping(kV, 'v');
    EXPECT_EQ(Name().substr(0, 5), "zwav ");
    EXPECT_EQ(Selected(), 4);
    EXPECT_EQ(flow.overlay, Overlay::NameEntry);
    Release(kA);
    Release(kV);
    Update();
    // Released, the keys are controls again: Z pressed without typing (as a script does) advances,
    // and an arrow, whose character the font lacks, moves.
    Press(kZ);
    Update();
    EXPECT_EQ(Selected(), 5);
    Release(kZ);
    Update();
    PressTyping(kLeft, 0x10025);
    EXPECT_EQ(Selected(), 4);
}
