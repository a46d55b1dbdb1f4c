#include <gtest/gtest.h>

#include "kit/Draw.h"
#include "kit/State.h"
#include "world/Particles.h"
#include "world/World.h"

using namespace yorv;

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

TEST(WorldTest, EndGameKeepsTheFirstReason) {
    run.endofGame = 0;
    EndGame(kEndQuit);
    EndGame(kEndGameOver);
    EXPECT_EQ(run.endofGame, 1);
    EXPECT_EQ(run.endReason, kEndQuit);
    run.endofGame = run.endReason = 0;
}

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

TEST(WorldTest, ResetsClearExactlyTheirRanges) {
    run.grid[kGridCleared - 1] = run.grid[kGridCleared] = 1;
    run.part[2500] = run.part[2501] = 1;
    run.obj[5099] = run.obj[5100] = 1;
    ResetGrid();
    ResetParticles();
    ResetObjs();
    EXPECT_EQ(run.grid[kGridCleared - 1], 0);
    EXPECT_EQ(run.grid[kGridCleared], 1);  // rows 1000 and above are left alone
    EXPECT_EQ(run.part[2500], 0);
    EXPECT_EQ(run.part[2501], 1);
    EXPECT_EQ(run.obj[5099], 0);
    EXPECT_EQ(run.obj[5100], 1);
    run.grid[kGridCleared] = run.part[2501] = run.obj[5100] = 0;
}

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

TEST(WorldTest, DistIsEuclidean) { EXPECT_FLOAT_EQ(Dist(0, 0, 3, 4), 5); }
