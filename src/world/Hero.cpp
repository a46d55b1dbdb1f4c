// The hero: stun, walking with the camera target, the hop up a row, the sword, the drop through a
// gap, its picture, and the hit that costs a life.
#include <algorithm>
#include <array>
#include <cmath>

#include "kit/Controls.h"
#include "kit/Draw.h"
#include "kit/Random.h"
#include "kit/Sound.h"
#include "kit/State.h"
#include "world/Particles.h"
#include "world/PlayFrame.h"
#include "world/World.h"

namespace yorv {

namespace {

constexpr int kSprites = 1;
constexpr int kStunFrames = 120;
constexpr int kClimbFrames = 16;
constexpr int kLockClimb = 1, kLockAttack = 2;

// Per climb counter t (index), the change of the drawing offset and the picture of the hop.
constexpr std::array<float, 16> kClimbStep{0, -1, -1, -2, -2, -4, -4, -4, -6, -6, -7, -8, -8, -8, -6, -4};
constexpr std::array<int, 16> kClimbFrame{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11, 11, 10, 10, 9, 9};

int SwordFrame(int counter) {
    if (counter == 2) return 17;
    if (counter == 3) return 18;
    if (counter == 4) return 19;
    if (counter <= 9) return 16;
    if (counter <= 12) return 15;
    return 14;
}

// Hop: the counter runs down, the hero rises by the table and moves up one row at the top.
int Climb(float rememberedY, int frame) {
    if (Hero(kPlrClimb) > 0) {
        Hero(kPlrClimb) = std::trunc(Hero(kPlrClimb) - 1);
        frame = 0;
        Hero(kPlrWalk) = 0;
    }
    int t = static_cast<int>(Hero(kPlrClimb));
    if (t >= 1 && t <= 15) {
        Hero(kPlrClimbOffset) += kClimbStep[t];
        frame = kClimbFrame[t];
    }
    if (Hero(kPlrClimbOffset) < -64) {
        Hero(kPlrClimbOffset) += 64;
        Hero(kPlrY) = (std::trunc(rememberedY / 64) - 1) * 64;
    }
    if (t == 0)
        for (int i = 0; i < 3 && Hero(kPlrClimbOffset) < 0; ++i) Hero(kPlrClimbOffset) += 1;
    return frame;
}

void LocateHero(PlayFrame& frame) {
    float column = std::trunc((Hero(kPlrX) + 32) / 64);
    column = std::clamp(column, 0.0f, std::trunc(frame.width));
    frame.heroColumn = static_cast<int>(column);
    frame.heroRow = static_cast<int>(Hero(kPlrY) / 64);
    Hero(kPlrColumn) = column;
    Hero(kPlrRow) = static_cast<float>(std::clamp(frame.heroRow, 0, kBottomRow));
}

void DrawHero(float x, float y, int picture) {
    ResetDraw();
    SetSize(Hero(kPlrFacing) == -1 ? -2.0f : 2.0f, 2);
    float stun = Hero(kPlrStun);
    if (stun > 0) {
        Alpha(0.6f);
        if (std::fmod(stun, 60.0f) > 30) Alpha(0.4f);
    }
    if (Hero(kPlrLives) > -1) DrawImg(kSprites, x - view.scrx, y - view.scry, picture);
    ResetDraw();
}

}  // namespace

void UpdateStun(PlayFrame& frame) {
    if (Hero(kPlrStun) != 0) {
        Hero(kPlrStun) -= 1;
        frame.active = false;
    } else {
        frame.active = Hero(kPlrComplete) <= 0;
    }
    float stun = Hero(kPlrStun);
    if (stun > 0 && stun < 60 && Hero(kPlrLives) < 0 && run.endofGame == 0) {
        EndGame(kEndGameOver);
        StopTune();
        PlaySFX(6, 1, 1, 0);
    }
    if (run.endofGame != 0) frame.active = false;
}

void MoveHero(PlayFrame& frame) {
    float h = ControlX(kDeviceMerged, 0);
    float x = Hero(kPlrX);
    float dx = h * 5;
    Hero(kPlrSpeed) = dx;
    if (dx < 0 && x < 0) dx = 0;
    if (frame.active) {
        if (dx < -1) Hero(kPlrFacing) = -1;
        if (dx > 1) Hero(kPlrFacing) = 1;
    }
    if (Hero(kPlrClimb) != 0 || !frame.active) dx = 0;
    float lookAhead = frame.active ? dx * 24 : 0;
    view.aimx = std::max(-48.0f, x - view.jscrw * 0.5f + lookAhead);
    view.aimx = std::min(view.aimx, frame.width * 64 + 48 - view.jscrw);
    if (Hero(kPlrAttack) > 0 && Hero(kPlrAttack) < 8)
        dx = 0;
    else if (x > frame.width * 64 && dx > 0)
        dx = 0;
    Hero(kPlrSpeed) = dx;
    Hero(kPlrX) = x + dx;
    float walk = Hero(kPlrWalk) + std::fabs(h * 0.3f);
    if (walk > 8) walk = 1;
    if (std::fabs(dx) < 0.75f) walk = 0;
    Hero(kPlrWalk) = walk;
}

void AnimateAndDrawHero(PlayFrame& frame) {
    float x = Hero(kPlrX), y = Hero(kPlrY);
    float climbOffset = Hero(kPlrClimbOffset), fall = Hero(kPlrFall);
    int picture = Climb(y, static_cast<int>(std::floor(Hero(kPlrWalk))));
    LocateHero(frame);
    if (fall > 0) picture = 12;
    if (Hero(kPlrAttack) > 0) {
        int counter = static_cast<int>(Hero(kPlrAttack)) + 1;
        if (counter > 15) {
            Hero(kPlrAttack) = 0;
        } else {
            Hero(kPlrAttack) = static_cast<float>(counter);
            picture = SwordFrame(counter);
        }
    }
    DrawHero(x, y + climbOffset + fall, picture);
}

void ClimbInput(const PlayFrame& frame) {
    bool held = PlayKey(kCtlButton2, kDeviceAll) != 0 || PlayKey(kCtlUp, kDeviceAll) != 0;
    if (!held) controls.kdis[kLockClimb] = 0;
    bool request = held && controls.kdis[kLockClimb] == 0;
    int row = std::clamp(frame.heroRow, 0, kBottomRow);
    if (frame.active && request && Cell(frame.heroColumn, row, kCellTerrain) == kClimbable &&
        std::fmod(Hero(kPlrX) + 136, 64.0f) < 34 && Hero(kPlrClimb) == 0 && Hero(kPlrFall) == 0 &&
        Hero(kPlrClimbOffset) == 0 && Hero(kPlrY) > -32) {
        Hero(kPlrClimb) = kClimbFrames;
        GameSound(4);
    }
}

void AttackInput(const PlayFrame& frame) {
    if (PlayKey(kCtlButton1, kDeviceAll) == 0) {
        controls.kdis[kLockAttack] = 0;
        return;
    }
    if (controls.kdis[kLockAttack] == 0 && Hero(kPlrAttack) == 0 && frame.active) {
        controls.kdis[kLockAttack] = 1;
        Hero(kPlrAttack) = 1;
        GameSound(5);
    }
}

void Fall(const PlayFrame& frame) {
    float f = Hero(kPlrFall);
    if (f > 0 && f < 54) Hero(kPlrFall) = f = f + 7;
    if (Cell(frame.heroColumn, frame.heroRow + 1, kCellTerrain) == kEmpty && f == 0) {
        Hero(kPlrFall) = 7;
        return;
    }
    if (f > 53) Hero(kPlrFall) = f = f + 5;
    if (f > 64) {
        Hero(kPlrFall) = 0;
        Hero(kPlrY) = (std::trunc(Hero(kPlrY) / 64) + 1) * 64;
    }
}

void HitHero() {
    float x = Hero(kPlrX), y = Hero(kPlrY);
    for (int i = 0; i < 65; ++i) {
        float speed = static_cast<float>(Rnd() * 2.0 + 2);
        float angle = static_cast<float>(Rnd() * 360.0);
        int colour = Rand(1, 2);
        int type = Rand(2, 4);
        ThrowParticle(x, y, type, colour, angle, speed);
    }
    Hero(kPlrY) = 256;
    Hero(kPlrStun) = kStunFrames;
    Hero(kPlrLives) -= 1;
    GameSound(2);
    Hero(kPlrClimbOffset) = 0;
    Hero(kPlrClimb) = 0;
    Hero(kPlrFall) = 0;
    Hero(kPlrAttack) = 0;
}

}  // namespace yorv
