/*
 * Game builds a fresh PlayFrame each frame and fills in the width, the visible columns, the left
 * shooter's thresholds and the pickup count before the steps that read them.
 */
#include "world/Play.h"

#include <cmath>

#include "kit/Draw.h"
#include "kit/Sound.h"
#include "kit/State.h"
#include "world/PlayFrame.h"
#include "world/ScoreDisplay.h"
#include "world/World.h"

namespace yorv {

namespace {

constexpr int kBackdrop = 68;
constexpr float kBackdropWidth = 1024;
constexpr int kVisibleColumns = 10;  // either side of the hero

// Three copies of the backdrop scroll at nine tenths of the camera's speed.
void DrawBackdrop() {
    // Three copies 1024 apart wrap modulo 3072, and the second fmod keeps bx non-negative.
    // Example: scrx 1000 and o 0 give -900, then 2172, drawn at 1148.
    for (float o = 0; o < 3 * kBackdropWidth; o += kBackdropWidth) {
        float bx = std::fmod(std::fmod(o - view.scrx * 0.9f, 3 * kBackdropWidth) + 3 * kBackdropWidth, 3 * kBackdropWidth);
        DrawImg(kBackdrop, bx - kBackdropWidth, static_cast<float>(view.jscrh / 2), 0);
    }
}

// Hero x / 64 is the hero's column, with ten columns on each side. Hero x 320 gives -5..15, which
// is pinned to -1..20; near the right edge the range is pinned to end at width + 1.
void VisibleColumns(PlayFrame& frame) {
    float column = Hero(kPlrX) / 64;
    frame.firstColumn = static_cast<int>(column - kVisibleColumns);
    frame.lastColumn = static_cast<int>(column + kVisibleColumns);
    if (frame.firstColumn < -1) {
        frame.firstColumn = -1;
        frame.lastColumn = 20;
    }
    if (frame.lastColumn > frame.width + 1) {
        frame.lastColumn = static_cast<int>(frame.width + 1);
        frame.firstColumn = frame.lastColumn - 21;
    }
}

}  // namespace

int Game() {
    PlayFrame frame;
    frame.width = Hero(kPlrWidth);
    view.scrollSpeedX = view.scrollSpeedY = 32;
    SetCLSCol(0, 0, 0, 1);
    ResetDraw();
    DrawBackdrop();
    VisibleColumns(frame);
    view.aimy = view.scry = 304.0f - view.jscrh;  // the camera never moves vertically
    UpdateStun(frame);
    MoveHero(frame);
    frame.leftShooter = LeftShooterThresholds(run.gameType);
    SetSize(2);
    frame.pickupsLeft = CountPickupsLeft(frame.width);
    CellPass(frame);
    AnimateAndDrawHero(frame);
    ClimbInput(frame);
    AttackInput(frame);
    Fall(frame);
    ProjectilePass(frame);
    LevelCompletion(frame);
    PickupIcons(frame);
    ResetDraw();
    SetSize(0.25f);
    ShowScores(1, 1, 0, 0, 0, 0);
    return 0;
}

}  // namespace yorv
