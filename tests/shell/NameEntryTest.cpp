#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
