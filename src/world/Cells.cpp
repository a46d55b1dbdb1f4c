// The level cells around the hero: terrain tiles, pickups and traps, the dark margins beyond the
// level's ends, the completion of a level and the row of pickup icons.
#include <cmath>

#include "kit/Draw.h"
#include "kit/Ports.h"
#include "kit/Random.h"
#include "kit/Sound.h"
#include "kit/State.h"
#include "world/Level.h"
#include "world/Particles.h"
#include "world/PlayFrame.h"
#include "world/World.h"

namespace yorv {

namespace {

constexpr int kSprites = 1;
constexpr int kPickupFrame = 22;
constexpr int kTrapFrame = 23;  // retracted; 26 fully out
constexpr int kTerrainFrameBase = 27;
constexpr float kTouch = 24;       // a hero within this of a cell's top stands on it
constexpr int kCompleteFrames = 90;

float HeroScreenX() { return Hero(kPlrX) - view.scrx; }
float HeroScreenY() { return Hero(kPlrY) - view.scry; }

bool HeroStandsOn(float sx, float sy) {
    return std::fabs(sx - HeroScreenX()) < kTouch && std::fabs((sy - 64) - HeroScreenY()) < kTouch;
}

void CollectPickup(int column, int row) {
    float x = Hero(kPlrX), y = Hero(kPlrY);
    Gimme(50, x, y - 32, 1);
    for (int i = 0; i < 9; ++i) {
        float speed = static_cast<float>(Rnd() * 2.0 + 2);
        float angle = static_cast<float>(Rnd() * 90.0 - 45);
        int colour = Rand(5, 6);
        int type = Rand(2, 3);
        ThrowParticle(x, y, type, colour, angle, speed);
    }
    for (int a = 0; a <= 336; a += 24) {
        ThrowParticle(x, y, kDrifting, Rand(5, 6), static_cast<float>(a), 0.5f);
        ThrowParticle(x, y, kDrifting, Rand(5, 6), static_cast<float>(a + 12), 2);
    }
    GameSound(3);
    Cell(column, row, kCellItem) = kNoItem;
}

void RunPickup(int column, int row, float sx, float sy) {
    SetSize(0.75f);
    SetRot(static_cast<float>(Millisecs() / 4));
    DrawImg(kSprites, sx, sy - 52, kPickupFrame);
    SetSize(2);
    SetRot(0);
    if (HeroStandsOn(sx, sy)) CollectPickup(column, row);
}

// A trap comes out and goes back once per 64 / speed frames; it strikes near the middle.
void RunTrap(const PlayFrame& frame, int column, int row, float sx, float sy) {
    SetSize(1);
    float& phase = Cell(column, row, kCellTimer);
    phase = std::fmod(phase + Cell(column, row, kCellSpeed), 64.0f);
    float d = std::fabs(phase - 32);
    int out = d < 8 ? 3 : d < 10 ? 2 : d < 12 ? 1 : 0;
    if (!frame.active) out = 0;
    DrawImg(kSprites, sx, sy - 48, kTrapFrame + out);
    SetSize(2);
    if (out > 1 && HeroStandsOn(sx, sy)) HitHero();
}

void RunCell(const PlayFrame& frame, int column, int row, float sx, float sy) {
    float terrain = Cell(column, row, kCellTerrain);
    if (terrain > 0 && terrain < 8)
        DrawImg(kSprites, sx, sy, static_cast<int>(terrain + kTerrainFrameBase));
    float item = Cell(column, row, kCellItem);
    if (item == kPickup)
        RunPickup(column, row, sx, sy);
    else if (item == kTrap)
        RunTrap(frame, column, row, sx, sy);
    else if (item == kShooterLeft || item == kShooterRight)
        RunShooter(frame, column, row, sx, sy);
}

void DarkBand(float left) {
    SetCol(0, 0, 0);
    Alpha(0.5f);
    Rect(left, -128, 160, view.jscrh + 256.0f, 0, 0);
    SetCol(255, 255, 255);
    Alpha(1);
}

}  // namespace

int CountPickupsLeft(float width) {
    int left = 0;
    for (int c = 0; c <= width; ++c)
        for (int r = 0; r < kLevelRows; ++r)
            if (Cell(c, r, kCellItem) == kPickup) ++left;
    return left;
}

void CellPass(const PlayFrame& frame) {
    for (int c = frame.firstColumn; c <= frame.lastColumn; ++c) {
        for (int r = 0; r < kLevelRows; ++r) {
            float sx = 64.0f * c - view.scrx, sy = 64.0f * r - view.scry;
            if (c >= 0 && c <= frame.width) RunCell(frame, c, r, sx, sy);
            if (r != 0) continue;
            if (c == -1) DarkBand(sx - 128);
            if (c == frame.width + 1) DarkBand(sx - 32);
        }
    }
}

void LevelCompletion(const PlayFrame& frame) {
    if (frame.pickupsLeft != 0) return;
    Hero(kPlrComplete) += 1;
    if (Hero(kPlrComplete) == 2) {
        StopTune();
        GameSound(96);
    }
    static const rt::String kLevelComplete("Level Complete");
    ResetDraw();
    SetSize(1);
    SetCol(255, 100, 100);
    Text(static_cast<float>(view.jscrw / 2), static_cast<float>(view.jscrh / 2), kLevelComplete, 1, 1, 0, 0);
    if (Hero(kPlrComplete) > kCompleteFrames) GetLev();
}

void PickupIcons(const PlayFrame& frame) {
    float last = Hero(kPlrPickups);
    if (flow.screenshotMode != 0 || Hero(kPlrComplete) != 0 || last < 0) return;
    float x0 = std::trunc(view.jscrw - (last + 1) * 16);
    for (int i = 0; i <= last; ++i) {
        SetSize(0.5f);
        Alpha(i < frame.pickupsLeft ? 0.3f : 1.0f);
        DrawImg(kSprites, x0 + 16.0f * i, 16, kPickupFrame);
    }
}

}  // namespace yorv
