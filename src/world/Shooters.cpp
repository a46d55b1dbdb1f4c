// Shooters fire projectiles along the rows; the sword destroys shooters and deflects projectiles,
// and a projectile that reaches the hero costs a life.
#include <cmath>

#include "kit/Draw.h"
#include "kit/Random.h"
#include "kit/Sound.h"
#include "world/Particles.h"
#include "world/PlayFrame.h"
#include "world/World.h"

namespace yorv {

namespace {

// Image index shared by shooter and projectile drawings; frames 35..37 and 42..44 are shooters, 38
// the projectile.
constexpr int kSprites = 1;
constexpr int kProjectileFrame = 38;
constexpr float kProjectileSpeed = 4;
// Right-firing shooters use the slowest thresholds on every difficulty.
constexpr ShooterThresholds kRightShooter{180, 170, 150};

// frame37 is tested before frame36, so a timer past both limits gives base + 2 and a timer past
// neither gives base.
int ShooterFrame(float timer, const ShooterThresholds& limits, int base) {
    if (timer > limits.frame37) return base + 2;
    if (timer > limits.frame36) return base + 1;
    return base;
}

// Both positions are on screen: the hero's world position minus the scroll, and the shooter's body
// drawn 64 above sy. A strike needs the hero within 48 across and 24 up or down, an attack value
// of 1..9, and the hero facing the shooter. A facing of 0 never strikes.
bool SwordReaches(float sx, float sy) {
    float hx = Hero(kPlrX) - view.scrx, hy = Hero(kPlrY) - view.scry;
    float attack = Hero(kPlrAttack), facing = Hero(kPlrFacing);
    bool facesShooter = (hx > sx && facing == -1) || (sx > hx && facing == 1);
    return std::fabs(sx - hx) < 48 && std::fabs((sy - 64) - hy) < 24 && attack > 0 && attack < 10 && facesShooter;
}

// The base directions of the debris follow the first numbers of the projectile table.
void Debris(int count, float x, float y, double speedRange) {
    // Each piece gets a speed from 1 up to 1 + speedRange and an angle of 90 times run.obj[j],
    // give or take 20 degrees.
    for (int j = 0; j < count; ++j) {
        float speed = static_cast<float>(Rnd() * speedRange + 1);
        float angle = static_cast<float>(90.0 * run.obj[j] + Rnd() * 40.0 - 20);
        ThrowDebris(x, y, angle, speed);
    }
}

// Throws 25 pieces scattered up to 16 across and 24 up or down around the shooter's body, in world
// coordinates. Then it awards 25 points with a pop-up 32 above the body and empties the cell's
// item so that the cell no longer runs as a shooter.
void DestroyShooter(int column, int row, float sx, float sy) {
    for (int k = 0; k < 25; ++k) {
        float speed = static_cast<float>(Rnd() * 2.0 + 1);
        float angle = static_cast<float>(90.0 * run.obj[k] + Rnd() * 40.0 - 20);
        int oy = Rand(-24, 24);
        int ox = Rand(-16, 16);
        ThrowDebris(view.scrx + sx + ox, view.scry + sy - 64 + oy, angle, speed);
    }
    Gimme(25, sx + view.scrx, sy - 64 + view.scry - 32, 1);
    Cell(column, row, kCellItem) = kNoItem;
    GameSound(1);
}

// Takes the first record whose active flag is 0. When all 101 are in flight the shot is dropped. A
// left shooter's shot moves 4 left per update; any other item's shot moves 4 right.
void Fire(float item, float sx, float sy) {
    for (int k = 0; k < kProjectiles; ++k) {
        if (Obj(k, kObjActive) != 0) continue;
        Obj(k, kObjActive) = 1;
        Obj(k, kObjX) = sx + view.scrx;
        Obj(k, kObjY) = sy - 64 + view.scry;
        Obj(k, kObjSpeed) = item == kShooterLeft ? -kProjectileSpeed : kProjectileSpeed;
        Obj(k, kObjSpare) = 0;
        Obj(k, kObjAge) = 0;
        return;
    }
}

// Row y/64 + 1 is the cell whose shooter body is drawn at the projectile's height. Items above 4
// are the two shooter kinds. The age must pass 16 so that a shot can leave its own shooter. Only
// the first 8 pixels of a cell block: x = 196 gives 196 mod 64 = 4 and is stopped, while 200 gives
// 8 and passes.
bool BlockedByShooter(float x, float y, float age, float width) {
    int cx = static_cast<int>(x / 64), cy = static_cast<int>(y / 64 + 1);
    return cx >= 0 && cy >= 0 && cx < width && cy <= kBottomRow && Cell(cx, cy, kCellItem) > 4 && age > 16 &&
           std::fabs(std::fmod(x, 64.0f)) < 8;
}

// Besides the 5 points, each deflection raises kPlrShooterSpeed by 0.1. This speeds the timers of
// every shooter for the rest of the run.
void StrikeProjectile(int k, float x, float y) {
    Debris(9, x, y, 2.0);
    Obj(k, kObjActive) = 0;
    Gimme(5, x, y, 1);
    GameSound(8);
    Hero(kPlrShooterSpeed) += 0.1f;
}

// Only x moves; y stays as fired. The hit box is 16 on each axis in world coordinates. A swing of
// 1..9 strikes the projectile first, so HitHero runs only when it stayed active. The drawing
// happens even in the update that deactivated it.
void RunProjectile(const PlayFrame& frame, int k) {
    float& x = Obj(k, kObjX);
    float y = Obj(k, kObjY);
    x += Obj(k, kObjSpeed);
    if (x < -128 || x > frame.width * 64 + 128) Obj(k, kObjActive) = 0;
    Obj(k, kObjAge) += 1;
    if (BlockedByShooter(x, y, Obj(k, kObjAge), frame.width)) {
        Obj(k, kObjActive) = 0;
        Debris(9, x, y, 1.0);
    }
    if (std::fabs(Hero(kPlrX) - x) < 16 && std::fabs(Hero(kPlrY) - y) < 16) {
        if (Hero(kPlrAttack) > 0 && Hero(kPlrAttack) < 10) StrikeProjectile(k, x, y);
        if (Obj(k, kObjActive) == 1) HitHero();
    }
    DrawImg(kSprites, x - view.scrx, y - view.scry, kProjectileFrame);
}

}  // namespace

// Difficulties 2 and 3 get their own, lower limits for left shooters. Difficulty 1 and any other
// value share the right shooter's limits.
ShooterThresholds LeftShooterThresholds(int gameType) {
    if (gameType == 2) return {150, 140, 120};
    if (gameType == 3) return {120, 110, 90};
    return kRightShooter;
}

// The timer lives in the cell's slot 5, so it persists between updates. It is drawn and the sword
// is checked before the timer grows by kPlrShooterSpeed. Passing limits.fire resets it to 0 and
// fires. At a speed of 1 and a fire limit of 150, that is one shot every 151 updates.
void RunShooter(const PlayFrame& frame, int column, int row, float sx, float sy) {
    float item = Cell(column, row, kCellItem);
    float& timer = Cell(column, row, kCellTimer);
    bool left = item == kShooterLeft;
    const ShooterThresholds& limits = left ? frame.leftShooter : kRightShooter;
    DrawImg(kSprites, sx, sy - 64, ShooterFrame(timer, limits, left ? 35 : 42));
    if (SwordReaches(sx, sy)) DestroyShooter(column, row, sx, sy);
    timer += Hero(kPlrShooterSpeed);
    if (timer > limits.fire) {
        timer = 0;
        Fire(item, sx, sy);
    }
}

// The draw state and size 2 are set once for every projectile of the pass. While the frame is not
// active, every record is switched off instead of run. Otherwise only records whose flag is
// exactly 1 move.
void ProjectilePass(const PlayFrame& frame) {
    ResetDraw();
    SetSize(2);
    for (int k = 0; k < kProjectiles; ++k) {
        if (!frame.active) {
            Obj(k, kObjActive) = 0;
            continue;
        }
        if (Obj(k, kObjActive) != 1) continue;
        RunProjectile(frame, k);
    }
}

}  // namespace yorv
