// The play step and the run flow around it, driven update by update through the game's own
// dispatch with a real input device.
#include <gtest/gtest.h>

#include "GameState.h"
#include "input/InputDevice.h"
#include "kit/Controls.h"
#include "kit/Draw.h"
#include "kit/State.h"
#include "world/Particles.h"
#include "world/PlayFrame.h"
#include "world/RunFlow.h"
#include "world/Update.h"
#include "world/World.h"

using namespace yorv;
using testing_support::ResetState;

namespace {

constexpr int kHeroColumn = 5;  // the hero starts at x 336, over column 5
constexpr int kUpKey = 38, kSwordKey = 90, kHopKey = 88, kEscapeKey = 27;

// A run on Normal with a hand-made level: solid bottom row, nothing else but what a test adds
// and one pickup far away that keeps the level from completing.
class PlayTest : public testing::Test {
protected:
    void SetUp() override {
        device_ = input::InputDevice();
        InstallPorts({.input = &device_});
        ResetState(flow);
        ResetState(view);
        ResetState(controls);
        flow.loader = 0;
        flow.mode = GameMode::StartingRun;
        run.gameType = 2;
        run.paused = 0;
        Frames(1);
        FlatLevel();
    }
    void TearDown() override { InstallPorts({}); }

    void FlatLevel() {
        for (int c = 0; c <= Width(); ++c) {
            for (int r = 0; r < kLevelRows; ++r)
                for (int s = 0; s < kCellStride; ++s) Cell(c, r, s) = 0;
            Cell(c, kBottomRow, kCellTerrain) = kSolid;
            Cell(c, kBottomRow, kCellReachable) = 1;
        }
        Cell(30, 0, kCellItem) = kPickup;
        Hero(kPlrPickups) = 0;
    }

    int Width() { return static_cast<int>(Hero(kPlrWidth)); }

    // Updates of the game as the host runs them.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            UpdateGame(screens_);
            device_.EndUpdate();
        }
    }

    void Hold(int key) { device_.KeyEvent(input::event::KeyDown, key); }
    void Release(int key) { device_.KeyEvent(input::event::KeyUp, key); }
    // The left stick of joystick 0, -1 to 1, set directly: no joystick is attached here.
    void Walk(float value) { device_.joyStates[0].joyX[0] = value; }
    // The pointer held down, then moved: it works as a stick around where it went down.
    void Point(float x, float y) { device_.MouseEvent(input::event::MouseDown, 0, x, y); }
    void PointTo(float x, float y) { device_.MouseEvent(input::event::MouseMove, 0, x, y); }

    void Projectile(int record, float x, float y, float speed) {
        Obj(record, kObjActive) = 1;
        Obj(record, kObjX) = x;
        Obj(record, kObjY) = y;
        Obj(record, kObjSpeed) = speed;
        Obj(record, kObjAge) = 0;
    }

    int LiveParticles() {
        int live = 0;
        for (int i = 0; i < kParticles; ++i) live += Part(i, kPartType) > 0;
        return live;
    }

    input::InputDevice device_;
    NoScreens screens_;
};

}  // namespace

TEST_F(PlayTest, RunStartsOnLevelOneWithThreeLives) {
    EXPECT_EQ(flow.mode, GameMode::Playing);
    EXPECT_EQ(Hero(kPlrLevel), 1);
    EXPECT_EQ(Hero(kPlrLives), 3);
    EXPECT_EQ(Hero(kPlrY), 256);
    EXPECT_EQ(Hero(kPlrX), 336);
    EXPECT_EQ(Width(), 36);
}

TEST_F(PlayTest, WalkingTurnsMovesAndStopsAtTheLeftEdge) {
    // The pointer as a stick pushed 6 units to the right: slower than 1 unit per frame, no turn.
    Point(400, 300);
    Frames(1);
    PointTo(406, 300);
    Frames(1);
    EXPECT_EQ(Hero(kPlrFacing), 0);
    device_.MouseEvent(input::event::MouseUp, 0, 406, 300);
    Walk(1);
    Frames(10);
    EXPECT_EQ(Hero(kPlrFacing), 1);
    EXPECT_FLOAT_EQ(Hero(kPlrX), 336 + 6 * 5.0f / 64 + 50);
    Walk(-1);
    Frames(100);
    EXPECT_EQ(Hero(kPlrFacing), -1);
    EXPECT_LT(Hero(kPlrX), 0);
    EXPECT_GE(Hero(kPlrX), -5);  // at most one step past the edge
}

TEST_F(PlayTest, PickupUnderTheHeroScoresFiftyWithBurst) {
    Cell(kHeroColumn, kBottomRow, kCellItem) = kPickup;
    Cell(kHeroColumn + 1, kBottomRow, kCellItem) = kPickup;  // the next cell is not stood on
    int before = run.partto;
    Frames(1);
    EXPECT_EQ(Hero(kPlrScore), 50);
    EXPECT_EQ(Hero(kPlrAwards), 1);
    EXPECT_EQ(Cell(kHeroColumn, kBottomRow, kCellItem), kNoItem);
    EXPECT_EQ(Cell(kHeroColumn + 1, kBottomRow, kCellItem), kPickup);
    EXPECT_EQ(run.partto, (before + 40) % kParticles);  // pop-up, 9 bits and a ring of 30
    const float* popUp = &run.part[kPartStride * ((before + 1) % kParticles)];
    EXPECT_EQ(popUp[kPartType], kScorePopUp);
    EXPECT_EQ(popUp[kPartExtra], 50);
}

TEST_F(PlayTest, LevelCompletesNinetyOneFramesAfterTheLastPickup) {
    Cell(30, 0, kCellItem) = kNoItem;
    Cell(kHeroColumn, kBottomRow, kCellItem) = kPickup;
    Frames(2);  // collected, then counted as gone
    EXPECT_EQ(Hero(kPlrComplete), 1);
    Walk(1);
    Frames(89);
    EXPECT_EQ(Hero(kPlrLevel), 1);
    EXPECT_EQ(Hero(kPlrComplete), 90);
    EXPECT_EQ(Hero(kPlrX), 336);  // inactive: the hero cannot walk
    Frames(1);
    EXPECT_EQ(Hero(kPlrLevel), 2);
    EXPECT_EQ(Hero(kPlrComplete), 0);
    EXPECT_EQ(Width(), 40);
}

TEST_F(PlayTest, HopRisesOneRowOverSixteenFrames) {
    Cell(kHeroColumn, 4, kCellTerrain) = kClimbable;
    Hold(kUpKey);
    Frames(1);
    EXPECT_EQ(Hero(kPlrClimb), 16);
    Release(kUpKey);
    Frames(10);
    EXPECT_EQ(Hero(kPlrY), 256);
    EXPECT_EQ(Hero(kPlrClimbOffset), -61);
    Frames(1);
    EXPECT_EQ(Hero(kPlrY), 192);  // one row up, drawn 1 unit low
    EXPECT_EQ(Hero(kPlrClimbOffset), -1);
    Frames(4);
    EXPECT_EQ(Hero(kPlrClimbOffset), -7);
    Frames(1);
    EXPECT_EQ(Hero(kPlrClimb), 0);
    Frames(2);
    EXPECT_EQ(Hero(kPlrClimbOffset), 0);  // settled by 3 units a frame
    Frames(20);
    EXPECT_EQ(Hero(kPlrY), 192);  // standing on the climbable cell
}

TEST_F(PlayTest, HopNeedsTheCellCentreAndRoomAbove) {
    struct Case {
        float x, y;
        bool hops;
    };
    for (Case c : {Case{336, 256, true}, Case{345, 256, true}, Case{346, 256, false}, Case{336, -64, false}}) {
        SetUp();
        int row = std::max(static_cast<int>(c.y / 64), 0);
        for (int r = row; r < kBottomRow; ++r) Cell(kHeroColumn, r, kCellTerrain) = kSolid;
        Cell(kHeroColumn, row, kCellTerrain) = kClimbable;
        Hero(kPlrX) = c.x;
        Hero(kPlrY) = c.y;
        Hold(kHopKey);
        Frames(1);
        EXPECT_EQ(Hero(kPlrClimb) == 16, c.hops) << c.x << "," << c.y;
    }
}

TEST_F(PlayTest, DropTakesNineFramesPerRow) {
    Hero(kPlrY) = 64;  // three empty rows below
    Frames(8);
    EXPECT_EQ(Hero(kPlrY), 64);
    EXPECT_GT(Hero(kPlrFall), 0);
    Frames(1);
    EXPECT_EQ(Hero(kPlrY), 128);
    EXPECT_EQ(Hero(kPlrFall), 0);
    Frames(18);
    EXPECT_EQ(Hero(kPlrY), 256);
    Frames(10);
    EXPECT_EQ(Hero(kPlrY), 256);
}

TEST_F(PlayTest, TrapStrikesNearTheMiddleOfItsPhase) {
    struct Case {
        float phase;  // before this frame's step of 0.5
        bool strikes;
    };
    for (Case c : {Case{31.5f, true}, Case{23.5f, true}, Case{21.5f, false}, Case{43.5f, false}}) {
        SetUp();
        Cell(kHeroColumn, kBottomRow, kCellItem) = kTrap;
        Cell(kHeroColumn, kBottomRow, kCellTimer) = c.phase;
        Cell(kHeroColumn, kBottomRow, kCellSpeed) = 0.5f;
        Frames(1);
        EXPECT_EQ(Hero(kPlrLives), c.strikes ? 2 : 3) << c.phase;
    }
}

TEST_F(PlayTest, HitStunsForTwoSecondsAndSendsTheHeroDown) {
    Hero(kPlrY) = 192;
    Cell(kHeroColumn, 4, kCellTerrain) = kSolid;
    Cell(kHeroColumn, 4, kCellItem) = kTrap;
    Cell(kHeroColumn, 4, kCellTimer) = 31.5f;
    Cell(kHeroColumn, 4, kCellSpeed) = 0.5f;
    Frames(1);
    EXPECT_EQ(Hero(kPlrLives), 2);
    EXPECT_EQ(Hero(kPlrY), 256);
    EXPECT_EQ(Hero(kPlrStun), 120);
    EXPECT_GE(LiveParticles(), 65);
    Cell(kHeroColumn, kBottomRow, kCellItem) = kTrap;  // a trap where the hero now stands
    Cell(kHeroColumn, kBottomRow, kCellSpeed) = 0.5f;
    Projectile(0, 400, 256, -4);
    Walk(1);
    Frames(120);
    EXPECT_EQ(Hero(kPlrLives), 2);  // harmless while stunned
    EXPECT_EQ(Hero(kPlrX), 336);    // and unable to move
    EXPECT_EQ(Obj(0, kObjActive), 0);  // projectiles are removed
    EXPECT_EQ(Hero(kPlrStun), 0);
    Frames(1);
    EXPECT_GT(Hero(kPlrX), 336);
}

TEST_F(PlayTest, RunEndsSixtyFramesAfterTheFourthHit) {
    for (int hit = 1; hit <= 3; ++hit) {
        HitHero();
        Frames(200);
        EXPECT_EQ(Hero(kPlrLives), 3 - hit);
        EXPECT_EQ(run.endofGame, 0);
    }
    HitHero();
    EXPECT_EQ(Hero(kPlrLives), -1);
    Frames(60);
    EXPECT_EQ(run.endofGame, 0);
    Frames(1);
    EXPECT_EQ(run.endofGame, 2);  // started and counted by this frame's end-of-run screen
    EXPECT_EQ(run.endReason, kEndGameOver);
    Frames(87);
    EXPECT_EQ(flow.mode, GameMode::Playing);
    Frames(1);
    EXPECT_EQ(flow.mode, GameMode::LeavingRun);  // frame 90: the next update records the score
}

TEST_F(PlayTest, SwordDeflectsAProjectileForFivePoints) {
    Projectile(0, 360, 256, -4);  // within 16 of the hero after 3 frames
    Hold(kSwordKey);
    Frames(3);
    EXPECT_EQ(Obj(0, kObjActive), 0);
    EXPECT_EQ(Hero(kPlrLives), 3);
    EXPECT_EQ(Hero(kPlrScore), 5);
    EXPECT_FLOAT_EQ(Hero(kPlrShooterSpeed), 0.6f);  // 0.5 on Normal level 1, + 0.1
}

TEST_F(PlayTest, ProjectileWithoutTheSwordCostsALife) {
    Projectile(0, 360, 256, -4);
    Frames(2);
    EXPECT_EQ(Hero(kPlrLives), 3);
    Frames(1);
    EXPECT_EQ(Hero(kPlrLives), 2);
    EXPECT_EQ(Hero(kPlrScore), 0);
}

TEST_F(PlayTest, SwordDestroysAShooterItFaces) {
    struct Case {
        float facing;
        bool destroyed;
    };
    for (Case c : {Case{1, true}, Case{-1, false}, Case{0, false}}) {
        SetUp();
        Hero(kPlrX) = 300;  // left of the shooter's cell at 320
        Hero(kPlrFacing) = c.facing;
        Cell(kHeroColumn, kBottomRow, kCellItem) = kShooterLeft;
        Hold(kSwordKey);
        Frames(2);
        EXPECT_EQ(Cell(kHeroColumn, kBottomRow, kCellItem) == kNoItem, c.destroyed) << c.facing;
        EXPECT_EQ(Hero(kPlrScore), c.destroyed ? 25 : 0) << c.facing;
    }
}

TEST_F(PlayTest, ShooterFiresAlongTheRowAndHitsThirteenStepsLater) {
    Hero(kPlrX) = 384;  // on the cell right of the shooter
    Cell(kHeroColumn, kBottomRow, kCellItem) = kShooterRight;
    Cell(kHeroColumn, kBottomRow, kCellTimer) = 179.8f;  // fires above 180 at 0.5 a frame
    Frames(1);
    ASSERT_EQ(Obj(0, kObjActive), 1);
    EXPECT_EQ(Obj(0, kObjSpeed), 4);
    EXPECT_EQ(Obj(0, kObjY), 256);
    EXPECT_EQ(Obj(0, kObjX), 324);  // fired at 320, moved once in the same frame
    EXPECT_EQ(Cell(kHeroColumn, kBottomRow, kCellTimer), 0);
    Frames(11);
    EXPECT_EQ(Hero(kPlrLives), 3);
    Frames(1);
    EXPECT_EQ(Hero(kPlrLives), 2);
}

TEST_F(PlayTest, ProjectilePassesShootersForSixteenFramesThenStopsAtOne) {
    Hero(kPlrY) = 128;  // out of the way, on a row of its own
    for (int c = 0; c <= Width(); ++c) Cell(c, 3, kCellTerrain) = kSolid;
    Cell(10, kBottomRow, kCellItem) = kShooterRight;  // its own shooter at 640
    Cell(11, kBottomRow, kCellItem) = kShooterLeft;   // the next one, reached at age 16
    Projectile(0, 640, 256, 4);
    Frames(16);
    EXPECT_EQ(Obj(0, kObjActive), 1);
    Frames(1);
    EXPECT_EQ(Obj(0, kObjActive), 0);
}

TEST_F(PlayTest, PauseTogglesOncePerPress) {
    Hold(kEscapeKey);
    Frames(3);
    EXPECT_EQ(run.paused, 1);
    float x = Hero(kPlrX);
    Walk(1);
    Frames(5);
    EXPECT_EQ(Hero(kPlrX), x);  // the play step does not run while paused
    Release(kEscapeKey);
    Frames(1);
    EXPECT_EQ(run.paused, 1);
    Hold(kEscapeKey);
    Frames(1);
    EXPECT_EQ(run.paused, 0);
}

TEST_F(PlayTest, EndOfRunScreenCannotBePausedAndEndsAtFrame161) {
    EndGame(kEndQuit);
    Hold(kEscapeKey);
    Frames(1);
    EXPECT_EQ(run.paused, 0);
    EXPECT_EQ(run.endReason, kEndQuit);
    for (int n = 3; n <= 161; ++n) GameOver();
    EXPECT_EQ(run.endofGame, 0);
    EXPECT_EQ(run.endReason, 0);
}

TEST_F(PlayTest, LevelWithoutPickupsCompletesAtOnce) {
    Cell(30, 0, kCellItem) = kTrap;  // a trap took the only pickup's cell
    Hero(kPlrPickups) = -1;
    Frames(1);
    EXPECT_EQ(Hero(kPlrComplete), 1);
}

TEST_F(PlayTest, NewRunClearsAStillCountingEndScreen) {
    run.endofGame = 120;
    run.endReason = kEndQuit;
    Hero(kPlrScore) = 500;
    GotoGame();
    EXPECT_EQ(run.endofGame, 0);
    EXPECT_EQ(run.endReason, 0);
    EXPECT_EQ(Hero(kPlrScore), 0);
    EXPECT_EQ(Hero(kPlrLives), 3);
}
