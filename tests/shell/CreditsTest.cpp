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
        YORV_Cred.fill(rt::String());
        YORV_Creds = 0;
        DefaultCredits();
        // As the game's start-up adds them after the defaults.
        AddCredit("Logo Font", "", "DejaVu Serif", "by", "the DejaVu fonts team");
        AddCredit("", "", "", "", "");
        YORV_CredTickA = YORV_CredTickB = 0;
        YORV_OptCred = 2;
    }
    void Update() {
        Poll();
        Credits();
    }
    // Updates until the entry on show changes; returns how many it took.
    int UpdatesUntilNextEntry() {
        int entry = YORV_CredTickB;
        int updates = 0;
        while (YORV_CredTickB == entry && updates < 1000) {
            Update();
            ++updates;
        }
        return updates;
    }
};

}  // namespace

TEST_F(CreditsInput, EntriesRollInOrderAndThePaddingIsNeverShown) {
    ASSERT_EQ(YORV_Creds, 75);
    EXPECT_EQ(UpdatesUntilNextEntry(), 271);  // the first entry shows for timer steps 1 to 270
    std::vector<int> order{YORV_CredTickB};
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(UpdatesUntilNextEntry(), 360);
        order.push_back(YORV_CredTickB);
    }
    const std::vector<int> expected{5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 0};
    EXPECT_EQ(order, expected);
}

TEST_F(CreditsInput, HeldDirectionRunsTheRollFiveTimesAsFast) {
    UpdatesUntilNextEntry();
    Press(kRight);
    EXPECT_EQ(UpdatesUntilNextEntry(), 72);
    EXPECT_EQ(YORV_OptCred, 2);  // directions do not close the screen
}

TEST_F(CreditsInput, PressHeldFromTheMenuDoesNotCloseUntilReleased) {
    LockKeys();  // the menu locks everything as it opens the credits
    Press(kZ);
    for (int i = 0; i < 3; ++i) Update();
    EXPECT_EQ(YORV_OptCred, 2);
    Release(kZ);
    Update();
    Press(kZ);
    Update();
    EXPECT_EQ(YORV_OptCred, 0);
}

TEST_F(CreditsInput, FullTableDropsFurtherEntries) {
    for (int i = 0; i < 300; ++i) AddCredit("x", "", "", "", "");
    EXPECT_EQ(YORV_Creds, 1020);  // 204 whole entries fit in 1,024 strings
}

TEST(CreditsTableTest, SingleEntryStaysOnShow) {
    YORV_Cred.fill(rt::String());
    YORV_Creds = 0;
    AddCredit("Only", "", "", "", "");
    YORV_CredTickA = 270;
    YORV_CredTickB = 0;
    Credits();
    EXPECT_EQ(YORV_CredTickB, 0);
    YORV_Creds = 0;  // an empty table must not stop the screen either
    Credits();
    EXPECT_EQ(YORV_CredTickB, 0);
}
