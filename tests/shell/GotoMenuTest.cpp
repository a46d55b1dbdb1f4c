/*
 * Tests the score table in YORV_Score and the return to the menu. Each difficulty d owns twenty
 * slots: five best scores at 20*d, their second figures ten slots on, and recent scores from
 * 20*d+5. RecordScore places a score only where it strictly beats an entry, shifting lower entries
 * and their figures down. GotoMenu must record the run's figures, count the play and write the
 * state record.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "GameRun.h"
#include "save/SaveRecord.h"
#include "kit/State.h"
#include "world/World.h"

using namespace yorv;

namespace {

class RecordScoreTest : public testing::Test {
protected:
    // YORV_Score is global, so each test starts from an all-zero table.
    void SetUp() override { YORV_Score.fill(0); }
    void SetBest(int difficulty, std::array<int, 5> scores) {
        for (int r = 0; r < 5; ++r) {
            YORV_Score[20 * difficulty + r] = scores[r];
            // Distinct figures 100..104 show which score each figure moved with.
            YORV_Score[20 * difficulty + 10 + r] = 100 + r;  // second figures follow their scores
        }
    }
    std::array<int, 5> Best(int difficulty) {
        std::array<int, 5> out{};
        for (int r = 0; r < 5; ++r) out[r] = YORV_Score[20 * difficulty + r];
        return out;
    }
};

}  // namespace

TEST_F(RecordScoreTest, RankIsTheFirstPlaceItBeats) {
    struct Case {
        int score;
        int rank;
        std::array<int, 5> best;
    };
    const Case cases[] = {
        {600, 0, {600, 500, 400, 300, 200}},
        {500, 1, {500, 500, 400, 300, 200}},  // equal to the best: second place
        {250, 3, {500, 400, 300, 250, 200}},
        {150, 4, {500, 400, 300, 200, 150}},  // rank 4 replaces the fifth
        {100, -1, {500, 400, 300, 200, 100}}, // equal to the fifth: no place
        {0, -1, {500, 400, 300, 200, 100}},
    };
    for (const Case& c : cases) {
        // Reset before every case, as RecordScore changes the table; it returns the place taken or
        // -1.
        SetBest(2, {500, 400, 300, 200, 100});
        EXPECT_EQ(RecordScore(2, c.score, 7), c.rank) << c.score;
        EXPECT_EQ(Best(2), c.best) << c.score;
    }
}

TEST_F(RecordScoreTest, SecondFiguresMoveWithTheirScores) {
    SetBest(1, {500, 400, 300, 200, 100});
    // 450 takes place 1, so figure 77 lands at 31 and the old 101 and 103 shift one slot down.
    RecordScore(1, 450, 77);
    EXPECT_EQ(YORV_Score[20 + 10], 100);
    EXPECT_EQ(YORV_Score[20 + 11], 77);
    EXPECT_EQ(YORV_Score[20 + 12], 101);
    EXPECT_EQ(YORV_Score[20 + 14], 103);
}

TEST_F(RecordScoreTest, RecentScoresShiftForEveryRunAndOnlyTheirDifficultyChanges) {
    // Every run shifts the recent scores, so after six more the newest five are 60 down to 20.
    RecordScore(3, 0, 0);
    for (int s : {10, 20, 30, 40, 50, 60}) RecordScore(3, s, 0);
    EXPECT_EQ(YORV_Score[65], 60);
    EXPECT_EQ(YORV_Score[66], 50);
    EXPECT_EQ(YORV_Score[69], 20);
    EXPECT_EQ(YORV_Score[60], 60);
    for (int i = 0; i < 10000; ++i)
        if (i < 60 || i >= 75) {
            ASSERT_EQ(YORV_Score[i], 0) << i;
        }
}

TEST(GotoMenuTest, CountsThePlayAndSavesTheTables) {
    testing_support::TempDir dir;
    auto previous = std::filesystem::current_path();
    // Saving writes .tavrenstate to the working directory, so the test runs inside the temporary
    // one.
    std::filesystem::current_path(dir.Path());
    YORV_Score.fill(0);
    YORV_Set[kSetPlays] = 4;
    YORV_GameMode = 1;
    YORV_GameType = 2;
    plr[50] = 1234.9f;
    plr[52] = 12.0f;
    GotoMenu();
    std::filesystem::current_path(previous);
    EXPECT_EQ(YORV_GameMode, 0);
    EXPECT_EQ(YORV_LastRank, 0);
    EXPECT_EQ(YORV_LastPlay, 2);
    // GameType 2 picks the block at 40; 1234.9 is truncated, and the empty table gives rank 0.
    EXPECT_EQ(YORV_Score[40], 1234);
    EXPECT_EQ(YORV_Score[50], 12);
    EXPECT_EQ(YORV_Set[kSetPlays], 5);
    std::string record = testing_support::ReadFile(dir / ".tavrenstate");
    EXPECT_EQ(record.rfind("YORV_v2.0|", 0), 0u);
}
