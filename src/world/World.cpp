/*
 * Resets the run's tables, awards points with score pop-ups, finds free object records and starts
 * the end of a run. FlushGame is the common reset: it clears the chosen tables, then always the
 * particles and the stars, and clears the end-of-run state. ResetWorld asks for all three tables.
 */
#include "world/World.h"

#include <algorithm>
#include <cmath>

#include "kit/Draw.h"
#include "kit/Random.h"
#include "kit/State.h"
#include "world/Particles.h"

namespace yorv {

void ResetGrid() { run.grid.fill(0); }

void ResetPlrs() { run.plr.fill(0); }

// Clears the first 5100 numbers, records 0..509. The rest of obj keeps its values.
void ResetObjs() { std::fill(run.obj.begin(), run.obj.begin() + 5100, 0.0f); }

// Records 0..249 and the first number of record 250.
void ResetParticles() { std::fill(run.part.begin(), run.part.begin() + kParticles * kPartStride + 1, 0.0f); }

// Per star: frame 0..15, a position reaching 128 past each screen edge, speed 0.25..0.9, angle
// 0..360 and spin -2..2. Slot 4 is left as it was.
void ResetStars() {
    SeedRnd(kClockSeed);
    for (int s = 0; s < kStars; ++s) {
        float* star = &run.astar[10 * s];
        star[0] = static_cast<float>(Rand(0, 15));
        star[1] = static_cast<float>(Rnd() * (view.jscrw + 256.0) - 128);
        star[2] = static_cast<float>(Rnd() * (view.jscrh + 256.0) - 128);
        star[3] = static_cast<float>(Rnd() * 0.65 + 0.25);
        star[5] = static_cast<float>(Rnd() * 360.0);
        star[6] = static_cast<float>(Rnd() * 4.0 - 2);
    }
}

void FlushGame(int clearGrid, int clearPlayers, int clearObjects) {
    if (clearGrid == 1) ResetGrid();
    if (clearPlayers == 1) ResetPlrs();
    if (clearObjects == 1) ResetObjs();
    ResetParticles();
    ResetStars();
    run.endofGame = 0;
    run.endReason = 0;
}

void ResetWorld() { FlushGame(1, 1, 1); }

// partto advances before the write, so the pop-up replaces the record after the one written last;
// 249 wraps to 0. Player 2's block is plr[100..199].
int Gimme(int points, float x, float y, int playerNumber) {
    if (x != kNotGiven) {
        run.partto = (run.partto + 1) % kParticles;
        float* p = &run.part[kPartStride * run.partto];
        std::fill(p, p + kPartStride, 0.0f);
        p[kPartType] = kScorePopUp;
        p[kPartX] = x;
        p[kPartY] = y;
        p[kPartAlpha] = 1;
        p[kPartExtra] = static_cast<float>(points);
        p[kPartColour] = 3;  // yellow
    }
    if (playerNumber >= 1 && playerNumber <= 7) {
        float* block = &run.plr[kPlayerStride * (playerNumber - 1)];
        block[kPlrScore] += static_cast<float>(points);
        block[kPlrAwards] += 1;
    }
    return 0;
}

// Checks count + 1 records, 0..count. The result is always kObjStride * i, whatever stride is.
// Example: FreeObj(100, 10) with records 0 and 1 busy returns 20.
int FreeObj(int count, int stride) {
    for (int i = 0; i <= count; ++i)
        if (run.obj[stride * i] == 0) return kObjStride * i;
    return -1;
}

float Dist(float x1, float y1, float x2, float y2) {
    float dx = x1 - x2, dy = y1 - y2;
    return std::sqrt(dx * dx + dy * dy);
}

// Setting 1 starts the end-of-run screen counting. Later calls change nothing until FlushGame sets
// endofGame back to 0.
void EndGame(int reason) {
    if (run.endofGame != 0) return;
    run.endofGame = 1;
    run.endReason = reason;
}

// A y of kNotGiven takes the x just chosen, so SetScrollSpeed(kNotGiven, kNotGiven) gives 8 on
// both axes.
void SetScrollSpeed(float x, float y) {
    view.scrollSpeedX = x == kNotGiven ? 8 : x;
    view.scrollSpeedY = y == kNotGiven ? view.scrollSpeedX : y;
}

}  // namespace yorv
