/*
 * Exercises the shared run state directly: the object free list, awards and their pop-up particle,
 * the end-of-game latch, scroll speed defaults, the clearing ranges of the resets, the grid's
 * out-of-range cells, the star field ranges and the distance helper. Several tests reset the
 * arrays they touch afterwards, because the run state persists from one test to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "kit/Draw.h"
#include "kit/State.h"
#include "world/Particles.h"
#include "world/World.h"

using namespace yorv;

// The first argument is the last element searched, and a negative value searches none. A hit
// returns ten times the element: element 1 gives 10 and element 3 gives 30.
TEST(WorldTest, FreeObjFindsTheFirstFreeRecordAndReportsItsElement) {
    ResetObjs();
    EXPECT_EQ(FreeObj(-1, 10), -1);
    run.obj[0] = 1;
    EXPECT_EQ(FreeObj(0, 10), -1);  // looks at element 0 only
    EXPECT_EQ(FreeObj(5, 10), 10);
    run.obj[1] = 1;
    run.obj[2] = 1;
    EXPECT_EQ(FreeObj(3, 1), 30);  // tests elements 0..3, returns 10i
    run.obj[3] = 1;
    EXPECT_EQ(FreeObj(3, 1), -1);
    ResetObjs();
}

// Only player 1 gains score and awards here, while players 0 and 8 get nothing but still raise a
// pop-up. Passing kNotGiven as x skips the pop-up.
TEST(WorldTest, GimmeAwardsAndPopsUp) {
    struct Case {
        float x;
        int player;
        float score, awards;
        bool popUp;
    };
    const Case cases[] = {
        {120, 1, 50, 1, true},
        {kNotGiven, 1, 50, 1, false},
        {120, 0, 0, 0, true},
        {120, 8, 0, 0, true},
    };
    for (const Case& c : cases) {
        ResetPlrs();
        ResetParticles();
        int before = run.partto;
        Gimme(50, c.x, 30, c.player);
        EXPECT_EQ(run.plr[kPlrScore], c.score);
        EXPECT_EQ(run.plr[kPlrAwards], c.awards);
        EXPECT_EQ(run.partto != before, c.popUp);
        if (c.popUp) {
            const float* p = &run.part[kPartStride * run.partto];
            EXPECT_EQ(p[kPartType], kScorePopUp);
            EXPECT_EQ(p[kPartExtra], 50);
            EXPECT_EQ(p[kPartColour], 3);
            EXPECT_EQ(p[kPartAlpha], 1);
        }
    }
}

// The second call is ignored once endofGame is set, so kEndQuit remains.
TEST(WorldTest, EndGameKeepsTheFirstReason) {
    run.endofGame = 0;
    EndGame(kEndQuit);
    EndGame(kEndGameOver);
    EXPECT_EQ(run.endofGame, 1);
    EXPECT_EQ(run.endReason, kEndQuit);
    run.endofGame = run.endReason = 0;
}

// Without arguments both speeds are 8, and a missing second value takes the first.
TEST(WorldTest, ScrollSpeedDefaults) {
    SetScrollSpeed(kNotGiven, kNotGiven);
    EXPECT_EQ(view.scrollSpeedX, 8);
    EXPECT_EQ(view.scrollSpeedY, 8);
    SetScrollSpeed(5, kNotGiven);
    EXPECT_EQ(view.scrollSpeedY, 5);
    SetScrollSpeed(3, 4);
    EXPECT_EQ(view.scrollSpeedX, 3);
    EXPECT_EQ(view.scrollSpeedY, 4);
}

// Each pair straddles a reset's edge: particles are cleared through 2500 but not 2501, and objects
// through 5099 but not 5100. The grid includes column kMaxWidth and row kLevelRows.
TEST(WorldTest, ResetsClearExactlyTheirRanges) {
    Cell(0, 0, kCellTerrain) = Cell(kMaxWidth, kLevelRows, kCellReachable) = 1;
    run.part[2500] = run.part[2501] = 1;
    run.obj[5099] = run.obj[5100] = 1;
    ResetGrid();
    ResetParticles();
    ResetObjs();
    EXPECT_EQ(Cell(0, 0, kCellTerrain), 0);
    EXPECT_EQ(Cell(kMaxWidth, kLevelRows, kCellReachable), 0);
    EXPECT_EQ(run.part[2500], 0);
    EXPECT_EQ(run.part[2501], 1);
    EXPECT_EQ(run.obj[5099], 0);
    EXPECT_EQ(run.obj[5100], 1);
    run.part[2501] = run.obj[5100] = 0;
}

// Writes outside the grid must land nowhere in run.grid. Counting kClimbable afterwards proves
// that none of them overwrote a real cell.
TEST(WorldTest, CellsOutsideTheGridReadAsEmptyAndKeepNothing) {
    ResetGrid();
    Cell(3, kBottomRow, kCellTerrain) = kSolid;
    // Beyond the widest level, above the top, below the row under the bottom, past the last slot.
    const int outside[][3] = {{kMaxWidth + 1, 0, kCellTerrain}, {-1, 2, kCellItem}, {3, -1, kCellTerrain},
                              {3, kLevelRows + 1, kCellTerrain}, {3, kBottomRow, kCellStride}};
    for (const auto& at : outside) {
        Cell(at[0], at[1], at[2]) = kClimbable;
        EXPECT_EQ(Cell(at[0], at[1], at[2]), kEmpty) << at[0] << ", " << at[1] << ", " << at[2];
    }
    EXPECT_EQ(Cell(3, kBottomRow, kCellTerrain), kSolid);
    EXPECT_EQ(std::count(run.grid.begin(), run.grid.end(), kClimbable), 0);
    ResetGrid();
}

// Each star is a record of 10 floats, and only fields 0, 1, 3 and 6 are checked against their
// ranges.
TEST(WorldTest, StarFieldIsFilledWithinItsRanges) {
    view.jscrw = 800;
    view.jscrh = 600;
    ResetStars();
    for (int s = 0; s < kStars; ++s) {
        const float* star = &run.astar[10 * s];
        EXPECT_GE(star[0], 0);
        EXPECT_LE(star[0], 15);
        EXPECT_GE(star[1], -128);
        EXPECT_LT(star[1], 928);
        EXPECT_GE(star[3], 0.25f);
        EXPECT_LT(star[3], 0.9f);
        EXPECT_GE(star[6], -2);
        EXPECT_LT(star[6], 2);
    }
}

// The 3-4-5 triangle gives exactly 5.
TEST(WorldTest, DistIsEuclidean) { EXPECT_FLOAT_EQ(Dist(0, 0, 3, 4), 5); }
