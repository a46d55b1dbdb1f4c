// The end of a run: the score enters the difficulty's tables and the play is counted.
#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "GameState.h"
#include "kit/State.h"
#include "world/RunFlow.h"
#include "world/Update.h"
#include "world/World.h"

using namespace yorv;
using testing_support::ResetState;

namespace {

// The fixture clears the player record before each test. The tests read each difficulty's scores
// as a block of 20 from 20 * difficulty: best scores in slots 0 to 4, recent scores in 5 to 9 with
// the newest first, and the second figure of each best score in 10 to 14.
class RecordScoreTest : public testing::Test {
protected:
    void SetUp() override { ResetState(player); }
    // Second figures are set to 100 + rank, so after a shift a test can tell which place each one
    // came from.
    void SetBest(int difficulty, std::array<int, 5> scores) {
        for (int r = 0; r < 5; ++r) {
            player.scores[20 * difficulty + r] = scores[r];
            player.scores[20 * difficulty + 10 + r] = 100 + r;  // second figures follow their scores
        }
    }
    std::array<int, 5> Best(int difficulty) {
        std::array<int, 5> out{};
        for (int r = 0; r < 5; ++r) out[r] = player.scores[20 * difficulty + r];
        return out;
    }
};

}  // namespace

// A score takes the first place it strictly beats. For 500 against {500, 400, 300, 200, 100}, the
// first place it beats holds 400, so RecordScore returns 1, 400 to 200 move down one and 100 drops
// off.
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
        // The table is set again for each case because RecordScore changes it.
        SetBest(2, {500, 400, 300, 200, 100});
        EXPECT_EQ(RecordScore(2, c.score, 7), c.rank) << c.score;
        EXPECT_EQ(Best(2), c.best) << c.score;
    }
}

// At rank 1 for 450, the new figure 77 goes to slot 11, the old rank 1 figure 101 moves to 12, the
// old rank 3 figure 103 moves to 14, and 104 is dropped.
TEST_F(RecordScoreTest, SecondFiguresMoveWithTheirScores) {
    SetBest(1, {500, 400, 300, 200, 100});
    RecordScore(1, 450, 77);
    EXPECT_EQ(player.scores[20 + 10], 100);
    EXPECT_EQ(player.scores[20 + 11], 77);
    EXPECT_EQ(player.scores[20 + 12], 101);
    EXPECT_EQ(player.scores[20 + 14], 103);
}

// Seven runs on difficulty 3 push 0 and 10 out of the recent slots 65 to 69, with 60 newest at 65.
// The loop then checks that nothing outside the block 60 to 74 was written.
TEST_F(RecordScoreTest, RecentScoresShiftForEveryRunAndOnlyTheirDifficultyChanges) {
    RecordScore(3, 0, 0);
    for (int s : {10, 20, 30, 40, 50, 60}) RecordScore(3, s, 0);
    EXPECT_EQ(player.scores[65], 60);
    EXPECT_EQ(player.scores[66], 50);
    EXPECT_EQ(player.scores[69], 20);
    EXPECT_EQ(player.scores[60], 60);
    for (int i = 0; i < 10000; ++i)
        if (i < 60 || i >= 75) {
            ASSERT_EQ(player.scores[i], 0) << i;
        }
}

// Game type 2 selects the block at 40. The score 1234.9 is stored as 1234, the awards become its
// second figure at 50, and rank 0 comes from the empty table.
TEST(GotoMenuTest, EntersTheScoreAndCountsThePlay) {
    ResetState(player);
    ResetState(flow);
    ResetWorld();
    player.settings[kSetPlays] = 4;
    flow.mode = GameMode::LeavingRun;
    run.gameType = 2;
    Hero(kPlrScore) = 1234.9f;
    Hero(kPlrAwards) = 12.0f;
    NoScreens screens;
    GotoMenu(screens);
    EXPECT_EQ(flow.mode, GameMode::Menu);
    EXPECT_EQ(flow.lastRank, 0);
    EXPECT_EQ(flow.lastPlay, 2);
    EXPECT_EQ(player.scores[40], 1234);
    EXPECT_EQ(player.scores[50], 12);
    EXPECT_EQ(player.scores[45], 1234);  // the most recent score
    EXPECT_EQ(player.settings[kSetPlays], 5);
}

// A count at or above kMostPlays is left as it is, so even int max never overflows.
TEST(GotoMenuTest, ThePlayCounterStopsAtItsMost) {
    struct Case {
        int before, after;
    };
    const Case cases[] = {
        {0, 1},
        {kMostPlays - 1, kMostPlays},
        {kMostPlays, kMostPlays},
        {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},  // a record may hold any number
    };
    for (const Case& c : cases) {
        ResetState(player);
        ResetState(flow);
        ResetWorld();
        player.settings[kSetPlays] = c.before;
        flow.mode = GameMode::LeavingRun;
        run.gameType = 1;
        NoScreens screens;
        GotoMenu(screens);
        EXPECT_EQ(player.settings[kSetPlays], c.after) << c.before;
    }
}
