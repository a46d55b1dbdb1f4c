#include <gtest/gtest.h>

#include "kit/Draw.h"
#include "kit/State.h"
#include "world/Particles.h"
#include "world/World.h"

using namespace yorv;

TEST(WorldTest, FreeObjFindsTheFirstFreeRecordAndReportsItsElement) {
    ResetObjs();
    EXPECT_EQ(FreeObj(-1, 10), -1);
    obj[0] = 1;
    EXPECT_EQ(FreeObj(0, 10), -1);  // looks at element 0 only
    EXPECT_EQ(FreeObj(5, 10), 10);
    obj[1] = 1;
    obj[2] = 1;
    EXPECT_EQ(FreeObj(3, 1), 30);  // tests elements 0..3, returns 10i
    obj[3] = 1;
    EXPECT_EQ(FreeObj(3, 1), -1);
    ResetObjs();
}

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
        int before = YORV_Partto;
        Gimme(50, c.x, 30, c.player);
        EXPECT_EQ(plr[kPlrScore], c.score);
        EXPECT_EQ(plr[kPlrAwards], c.awards);
        EXPECT_EQ(YORV_Partto != before, c.popUp);
        if (c.popUp) {
            const float* p = &part[kPartStride * YORV_Partto];
            EXPECT_EQ(p[kPartType], kScorePopUp);
            EXPECT_EQ(p[kPartExtra], 50);
            EXPECT_EQ(p[kPartColour], 3);
            EXPECT_EQ(p[kPartAlpha], 1);
        }
    }
}

TEST(WorldTest, EndGameKeepsTheFirstReason) {
    YORV_EndofGame = 0;
    EndGame(kEndQuit);
    EndGame(kEndGameOver);
    EXPECT_EQ(YORV_EndofGame, 1);
    EXPECT_EQ(YORV_EndReason, kEndQuit);
    YORV_EndofGame = YORV_EndReason = 0;
}

TEST(WorldTest, ScrollSpeedDefaults) {
    SetScrollSpeed(kNotGiven, kNotGiven);
    EXPECT_EQ(YORV_ScrollSpeedX, 8);
    EXPECT_EQ(YORV_ScrollSpeedY, 8);
    SetScrollSpeed(5, kNotGiven);
    EXPECT_EQ(YORV_ScrollSpeedY, 5);
    SetScrollSpeed(3, 4);
    EXPECT_EQ(YORV_ScrollSpeedX, 3);
    EXPECT_EQ(YORV_ScrollSpeedY, 4);
}

TEST(WorldTest, ResetsClearExactlyTheirRanges) {
    grid[kGridCleared - 1] = grid[kGridCleared] = 1;
    part[2500] = part[2501] = 1;
    obj[5099] = obj[5100] = 1;
    ResetGrid();
    ResetParticles();
    ResetObjs();
    EXPECT_EQ(grid[kGridCleared - 1], 0);
    EXPECT_EQ(grid[kGridCleared], 1);  // rows 1000 and above are left alone
    EXPECT_EQ(part[2500], 0);
    EXPECT_EQ(part[2501], 1);
    EXPECT_EQ(obj[5099], 0);
    EXPECT_EQ(obj[5100], 1);
    grid[kGridCleared] = part[2501] = obj[5100] = 0;
}

TEST(WorldTest, StarFieldIsFilledWithinItsRanges) {
    jscrw = 800;
    jscrh = 600;
    ResetStars();
    for (int s = 0; s < kStars; ++s) {
        const float* star = &astar[10 * s];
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

TEST(WorldTest, DistIsEuclidean) { EXPECT_FLOAT_EQ(Dist(0, 0, 3, 4), 5); }
