#include <gtest/gtest.h>

#include <vector>

#include "ScreenInput.h"
#include "shell/Credits.h"

using namespace yorv;

namespace {

class CreditsInput : public screens_test::ScreenInput {
protected:
    void SetUp() override {
        ScreenInput::SetUp();
        testing_support::ResetState(credits);
        DefaultCredits();
        // As the game's start-up adds them after the defaults.
        AddCredit("Logo Font", "", "DejaVu Serif", "by", "the DejaVu fonts team");
        AddCredit("", "", "", "", "");
        flow.overlay = Overlay::Credits;
    }
    void Update() {
        Poll();
        Credits();
    }
    // Updates until the entry on show changes; returns how many it took.
    int UpdatesUntilNextEntry() {
        int entry = credits.tickB;
        int updates = 0;
        while (credits.tickB == entry && updates < 1000) {
            Update();
            ++updates;
        }
        return updates;
    }
};

}  // namespace

TEST_F(CreditsInput, EntriesRollInOrderAndThePaddingIsNeverShown) {
    ASSERT_EQ(credits.creds, 75);
    EXPECT_EQ(UpdatesUntilNextEntry(), 271);  // the first entry shows for timer steps 1 to 270
    std::vector<int> order{credits.tickB};
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(UpdatesUntilNextEntry(), 360);
        order.push_back(credits.tickB);
    }
    const std::vector<int> expected{5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 0};
    EXPECT_EQ(order, expected);
}

TEST_F(CreditsInput, HeldDirectionRunsTheRollFiveTimesAsFast) {
    UpdatesUntilNextEntry();
    Press(kRight);
    EXPECT_EQ(UpdatesUntilNextEntry(), 72);
    EXPECT_EQ(flow.overlay, Overlay::Credits);  // directions do not close the screen
}

TEST_F(CreditsInput, PressHeldFromTheMenuDoesNotCloseUntilReleased) {
    LockKeys();  // the menu locks everything as it opens the credits
    Press(kZ);
    for (int i = 0; i < 3; ++i) Update();
    EXPECT_EQ(flow.overlay, Overlay::Credits);
    Release(kZ);
    Update();
    Press(kZ);
    Update();
    EXPECT_EQ(flow.overlay, Overlay::None);
}

TEST_F(CreditsInput, FullTableDropsFurtherEntries) {
    for (int i = 0; i < 300; ++i) AddCredit("x", "", "", "", "");
    EXPECT_EQ(credits.creds, 1020);  // 204 whole entries fit in 1,024 strings
}

TEST(CreditsTableTest, SingleEntryStaysOnShow) {
    testing_support::ResetState(credits);
    AddCredit("Only", "", "", "", "");
    credits.tickA = 270;
    credits.tickB = 0;
    Credits();
    EXPECT_EQ(credits.tickB, 0);
    credits.creds = 0;  // an empty table must not stop the screen either
    Credits();
    EXPECT_EQ(credits.tickB, 0);
}
