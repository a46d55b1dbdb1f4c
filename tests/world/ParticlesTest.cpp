/*
 * Tests the particle ring held in run.part. ThrowParticle advances run.partto and then writes that
 * record, while DoParticles moves, fades, frees and queues a draw for each live record. The
 * fixture clears the particles, sets an 800×600 view at the origin and seeds the random generator,
 * so every test's draws repeat.
 */
#include <gtest/gtest.h>

#include "kit/Draw.h"
#include "kit/Random.h"
#include "world/Particles.h"
#include "world/World.h"

using namespace yorv;

namespace {

class ParticlesTest : public testing::Test {
protected:
    void SetUp() override {
        ResetParticles();
        view.jscrw = 800;
        view.jscrh = 600;
        view.scrx = view.scry = 0;
        SeedRnd(5);
    }
    // The record at run.partto is the one the latest throw filled.
    const float* Last() { return &run.part[kPartStride * run.partto]; }
};

}  // namespace

TEST_F(ParticlesTest, ThrowsCycleThroughTheRing) {
    run.partto = 0;
    ThrowParticle(0, 0, kFalling, 1, 0, 1);
    EXPECT_EQ(run.partto, 1);
    // 249 more throws take partto from 1 to 250, which wraps to 0: the ring holds 250 records.
    for (int i = 0; i < 249; ++i) ThrowParticle(0, 0, kFalling, 1, 0, 1);
    EXPECT_EQ(run.partto, 0);
    ThrowParticle(0, 0, kFalling, 1, 0, 1);
    EXPECT_EQ(run.partto, 1);  // the 251st throw reuses the first throw's record
}

TEST_F(ParticlesTest, ThrowSetsDirectionAndDrawsThreeOrFourNumbers) {
    ThrowParticle(10, 100, kFalling, 7, 90, 2);
    const float* p = Last();
    EXPECT_NEAR(p[kPartSpeedX], 2, 1e-6);  // 90 degrees: to the right
    EXPECT_NEAR(p[kPartSpeedY], 0, 1e-6);
    EXPECT_EQ(p[kPartColour], 7);
    EXPECT_EQ(p[kPartAlpha], 1);

    // With the same seed, a falling throw and a bouncing throw leave the generator in different
    // states, so the two types draw different counts of numbers.
    SeedRnd(9);
    ThrowParticle(0, 0, kFalling, 1, 0, 1);
    std::uint32_t afterThree = rng.seed;
    SeedRnd(9);
    ThrowParticle(0, 100, kBouncing, 1, 180, 1);
    EXPECT_NE(rng.seed, afterThree);
    p = Last();
    EXPECT_GE(p[kPartExtra], 84);  // bounce height y +- 16
    EXPECT_LT(p[kPartExtra], 116);
    EXPECT_NEAR(p[kPartSpeedY], 1, 1e-6);  // 180 degrees: down
}

TEST_F(ParticlesTest, ScorePopUpRisesAndFadesInFiftyFrames) {
    Gimme(50, 400, 300, 0);
    int record = run.partto;
    // After 18 updates the pop-up still rises at -0.35 per frame.
    for (int frame = 1; frame <= 18; ++frame) DoParticles();
    EXPECT_FLOAT_EQ(run.part[kPartStride * record + kPartSpeedY], -0.35f);
    for (int frame = 19; frame <= 50; ++frame) DoParticles();
    EXPECT_LT(run.part[kPartStride * record + kPartAlpha], 1e-5f);  // faded out (single-precision steps)
    DoParticles();
    // The 51st update frees the record, which sets its type to 0.
    EXPECT_EQ(run.part[kPartStride * record + kPartType], 0);
}

TEST_F(ParticlesTest, ParticlesLeavingTheScreenAreFreed) {
    ThrowParticle(400, 300, kDrifting, 1, 90, 0);
    int record = run.partto;
    view.scrx = -1000;  // the camera moved far away: the particle is 1400 units right of the screen
    DoParticles();
    EXPECT_EQ(run.part[kPartStride * record + kPartType], 0);
}

TEST_F(ParticlesTest, DrawnWithTheRecordsFrame) {
    drawList.sprtup = 0;
    // Gives image 70 sixteen frames for the frame choice below.
    drawList.imgD[70] = 16;
    run.partto = 36;
    ThrowParticle(400, 300, 99, 1, 0, 0);  // record 37, an unnamed type: image 70, size 1
    DoParticles();
    ASSERT_EQ(drawList.sprtup, 1);
    EXPECT_EQ(drawList.records[0].kind, kKindImage);
    EXPECT_EQ(drawList.records[0].slot, 70);
    EXPECT_EQ(drawList.records[0].sizeX, 1);
    EXPECT_EQ(drawList.records[0].x, 400);
    EXPECT_EQ(drawList.records[0].frame, 5);  // record 37 shows frame 37 mod 16
    // Empties the draw list so later tests start with no records.
    drawList.sprtup = 0;
}
