#include <gtest/gtest.h>

#include "kit/Draw.h"
#include "world/Particles.h"
#include "kit/Random.h"
#include "world/World.h"

using namespace yorv;

namespace {

class ParticlesTest : public testing::Test {
protected:
    void SetUp() override {
        ResetParticles();
        jscrw = 800;
        jscrh = 600;
        scrx = scry = 0;
        SeedRnd(5);
    }
    const float* Last() { return &part[kPartStride * YORV_Partto]; }
};

}  // namespace

TEST_F(ParticlesTest, ThrowsCycleThroughTheRing) {
    YORV_Partto = 0;
    ThrowParticle(0, 0, kFalling, 1, 0, 1);
    EXPECT_EQ(YORV_Partto, 1);
    for (int i = 0; i < 249; ++i) ThrowParticle(0, 0, kFalling, 1, 0, 1);
    EXPECT_EQ(YORV_Partto, 0);
    ThrowParticle(0, 0, kFalling, 1, 0, 1);
    EXPECT_EQ(YORV_Partto, 1);  // the 251st throw reuses the first throw's record
}

TEST_F(ParticlesTest, ThrowSetsDirectionAndDrawsThreeOrFourNumbers) {
    ThrowParticle(10, 100, kFalling, 7, 90, 2);
    const float* p = Last();
    EXPECT_NEAR(p[kPartSpeedX], 2, 1e-6);  // 90 degrees: to the right
    EXPECT_NEAR(p[kPartSpeedY], 0, 1e-6);
    EXPECT_EQ(p[kPartColour], 7);
    EXPECT_EQ(p[kPartAlpha], 1);

    SeedRnd(9);
    ThrowParticle(0, 0, kFalling, 1, 0, 1);
    std::uint32_t afterThree = random::Seed;
    SeedRnd(9);
    ThrowParticle(0, 100, kBouncing, 1, 180, 1);
    EXPECT_NE(random::Seed, afterThree);
    p = Last();
    EXPECT_GE(p[kPartExtra], 84);  // bounce height y +- 16
    EXPECT_LT(p[kPartExtra], 116);
    EXPECT_NEAR(p[kPartSpeedY], 1, 1e-6);  // 180 degrees: down
}

TEST_F(ParticlesTest, ScorePopUpRisesAndFadesInFiftyFrames) {
    Gimme(50, 400, 300, 0);
    int record = YORV_Partto;
    for (int frame = 1; frame <= 18; ++frame) DoParticles();
    EXPECT_FLOAT_EQ(part[kPartStride * record + kPartSpeedY], -0.35f);
    for (int frame = 19; frame <= 50; ++frame) DoParticles();
    EXPECT_LT(part[kPartStride * record + kPartAlpha], 1e-5f);  // faded out (single-precision steps)
    DoParticles();
    EXPECT_EQ(part[kPartStride * record + kPartType], 0);
}

TEST_F(ParticlesTest, ParticlesLeavingTheScreenAreFreed) {
    ThrowParticle(400, 300, kDrifting, 1, 90, 0);
    int record = YORV_Partto;
    scrx = -1000;  // the camera moved far away: the particle is 1400 units right of the screen
    DoParticles();
    EXPECT_EQ(part[kPartStride * record + kPartType], 0);
}

TEST_F(ParticlesTest, DrawnWithTheRecordsFrame) {
    Sprtup = 0;
    YORV_ImgD[70] = 16;
    YORV_Partto = 36;
    ThrowParticle(400, 300, 99, 1, 0, 0);  // record 37, an unnamed type: image 70, size 1
    DoParticles();
    ASSERT_EQ(Sprtup, 1);
    EXPECT_EQ(YORV_Draw[kRecordKind], kKindImage);
    EXPECT_EQ(YORV_Draw[kRecordSlot], 70);
    EXPECT_EQ(YORV_Draw[kStyleSizeX], 1);
    EXPECT_EQ(YORV_Draw[kRecordX], 400);
    EXPECT_EQ(YORV_Draw[13], 5);  // record 37 shows frame 37 mod 16
    Sprtup = 0;
}
