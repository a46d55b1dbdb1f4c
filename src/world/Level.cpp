#include "world/Level.h"

#include <algorithm>
#include <cmath>

#include "kit/Draw.h"
#include "kit/Random.h"
#include "kit/Sound.h"
#include "kit/State.h"
#include "runtime/Error.h"
#include "world/World.h"

namespace yorv {

namespace {

constexpr int kTerrainAttempts = 101;
constexpr int kReachPasses = 11;
constexpr int kPickups = 10;
constexpr int kPlaceTries = 500;  // a shooter or trap takes a qualifying cell within this many tries

float& Terrain(int c, int r) { return Cell(c, r, kCellTerrain); }
float& Item(int c, int r) { return Cell(c, r, kCellItem); }
float& Reach(int c, int r) { return Cell(c, r, kCellReachable); }

struct Difficulty {
    float speedDivisor;
    float shooterFactor;
};

Difficulty DifficultyOf(int type) {
    switch (type) {
    case 1: return {25, 1};
    case 2: return {20, 2};
    case 3: return {13, 3};
    default: return {20, 0};
    }
}

// One cell of the fill, bottom row first: solid, then maybe emptied, then maybe climbable.
void FillCell(int c, int r) {
    std::fill(&Cell(c, r, 0), &Cell(c, r, 0) + kCellStride, 0.0f);
    Terrain(c, r) = kSolid;
    if (r == kBottomRow) {
        Reach(c, r) = 1;
        return;
    }
    if (c < 2) return;
    if (Rnd() * 20.0 < 7) Terrain(c, r) = kEmpty;
    if (Terrain(c - 1, r) == kClimbable || Terrain(c - 2, r) == kClimbable) {
        Rnd();  // keeps the sequence aligned; climbables stay two columns apart
        return;
    }
    if (Rnd() * 20.0 < 8 && Terrain(c, r + 1) == kSolid) {
        Terrain(c, r) = kClimbable;
        if (Reach(c, r + 1) == 1) Reach(c, r) = 1;
    }
}

void SpreadAlongRows(int w) {
    for (int r = 0; r < kLevelRows; ++r) {
        for (int c = 1; c <= w; ++c)
            if (Reach(c - 1, r) == 1 && Terrain(c, r) > 0 && Terrain(c - 1, r) > 0) Reach(c, r) = 1;
        for (int c = w - 1; c >= 0; --c)
            if (Reach(c + 1, r) == 1 && Terrain(c, r) > 0 && Terrain(c + 1, r) > 0) Reach(c, r) = 1;
    }
}

// Climbing up and dropping through gaps; returns how many columns are reachable in the top row.
int SpreadAcrossRows(int w) {
    int count = 0;
    for (int c = 0; c <= w; ++c) {
        for (int r = kBottomRow; r >= 0; --r) {
            if (Terrain(c, r) == kClimbable && Reach(c, r + 1) == 1) Reach(c, r) = 1;
            if (Terrain(c, r) != kEmpty) continue;
            if (c > 0 && Terrain(c - 1, r) == kSolid && Reach(c - 1, r) == 1) Reach(c, r + 1) = 1;
            if (c < w && Terrain(c + 1, r) == kSolid && Reach(c + 1, r) == 1) Reach(c, r + 1) = 1;
        }
        if (Reach(c, 0) == 1) ++count;
    }
    return count;
}

bool TerrainAttempt(int w) {
    for (int c = 0; c <= w; ++c)
        for (int r = kBottomRow; r >= 0; --r) FillCell(c, r);
    int count = 0;
    for (int pass = 0; pass < kReachPasses; ++pass) {
        SpreadAlongRows(w);
        count = SpreadAcrossRows(w);
    }
    return count > w * 0.25f;
}

void BuildTerrain(int w) {
    for (int attempt = 0; attempt < kTerrainAttempts; ++attempt)
        if (TerrainAttempt(w)) return;
}

bool RowHasReachableCell(int row, int w) {
    for (int c = 0; c <= w; ++c)
        if (Reach(c, row) != 0) return true;
    return false;
}

void PlacePickups(int w) {
    for (int i = 0; i < kPickups; ++i) {
        int row = i % 5;
        // A layout that was never accepted may leave a row unreachable; drawing for a cell there
        // would never end, so that pickup is left out.
        if (!RowHasReachableCell(row, w)) continue;
        int c;
        do c = Rand(0, static_cast<float>(w));
        while (Reach(c, row) == 0);
        Item(c, row) = kPickup;
        Hero(kPlrPickups) += 1;
    }
}

bool NotUnderClimbable(int c, int r) { return !(r > 0 && Terrain(c, r - 1) == kClimbable); }

bool ShooterFits(int c, int r) {
    return Terrain(c, r) == kSolid && Reach(c, r) == 1 && Terrain(c - 1, r) == kSolid &&
           Terrain(c + 1, r) == kSolid && Item(c, r) == kNoItem && NotUnderClimbable(c, r);
}

void PlaceShooter(int w) {
    for (int tries = kPlaceTries + 1; tries >= 1; --tries) {
        int c = Rand(1, static_cast<float>(w - 1));
        int r = Rand(0, 4);
        if (tries > 1 && ShooterFits(c, r)) {
            Item(c, r) = static_cast<float>(Rand(kShooterLeft, kShooterRight));
            Cell(c, r, kCellTimer) = static_cast<float>(Rnd() * 120.0);
            return;
        }
    }
}

bool TrapFits(int c, int r) { return Terrain(c, r) == kSolid && Reach(c, r) == 1 && NotUnderClimbable(c, r); }

void PlaceTrap(int w) {
    for (int j = 1;; ++j) {
        int c = Rand(0, static_cast<float>(w));
        int r = Rand(0, 4);
        bool last = j == kPlaceTries + 1;
        if (last) rt::voPrint("NOTE!");
        if (last || TrapFits(c, r)) {
            Item(c, r) = kTrap;
            Cell(c, r, kCellTimer) = static_cast<float>(Rnd() * 63.0);
            Cell(c, r, kCellSpeed) = static_cast<float>(Rnd() * 0.5 + 0.5);
            return;
        }
    }
}

int CountPickups(int w) {
    int count = 0;
    for (int c = 0; c <= w; ++c)
        for (int r = 0; r < kLevelRows; ++r)
            if (Item(c, r) == kPickup) ++count;
    return count;
}

}  // namespace

void BuildLevel() {
    Hero(kPlrComplete) = 0;
    Hero(kPlrPickups) = 0;
    Hero(kPlrY) = 256;
    Hero(kPlrX) = static_cast<float>(view.jscrw / 2 - 64);
    view.aimx = view.scrx = Hero(kPlrX) - view.jscrw * 0.5f + 24 * Hero(kPlrSpeed);
    Hero(kPlrLevel) += 1;
    float level = Hero(kPlrLevel);
    Difficulty difficulty = DifficultyOf(run.gameType);
    Hero(kPlrShooterSpeed) = (level + 9) / difficulty.speedDivisor;
    Hero(kPlrWidth) = std::min(4 * level + 32, static_cast<float>(kMaxWidth));
    int w = static_cast<int>(Hero(kPlrWidth));

    Reseed(static_cast<int>(run.gameType * 12345.0 + level * 3.0));
    BuildTerrain(w);
    PlacePickups(w);

    int n = std::min(static_cast<int>(difficulty.shooterFactor * level), w);
    for (int i = 0; i <= n; ++i) PlaceShooter(w);
    int traps = static_cast<int>(1.5 * n);
    for (int i = 0; i <= traps; ++i) PlaceTrap(w);
    Hero(kPlrPickups) = static_cast<float>(CountPickups(w) - 1);
}

int GetLev() {
    BuildLevel();
    PlayTune("Mountain", 1);
    return 0;
}

}  // namespace yorv
