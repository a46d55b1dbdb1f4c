// What the parts of one play frame share: the values worked out earlier in the frame that later
// steps read, and the steps themselves, each in the file of its concern (hero, cells, shooters).
#pragma once

namespace yorv {

// Fire and picture thresholds of a shooter's timer.
struct ShooterThresholds {
    float fire, frame37, frame36;
};

struct PlayFrame {
    float width = 0;           // W, the index of the last column
    int firstColumn = 0;       // visible columns, Z..B
    int lastColumn = 0;
    bool active = false;       // the hero may act this frame
    int pickupsLeft = 0;       // counted before this frame's pickups
    ShooterThresholds leftShooter{};
    int heroColumn = 0;        // worked out by the hero's animation step
    int heroRow = 0;           // trunc(y / 64), may be -1 on the top row
};

// Hero (Hero.cpp).
void UpdateStun(PlayFrame& frame);
void MoveHero(PlayFrame& frame);
void AnimateAndDrawHero(PlayFrame& frame);
void ClimbInput(const PlayFrame& frame);
void AttackInput(const PlayFrame& frame);
void Fall(const PlayFrame& frame);
// A trap or projectile touched the hero: burst, back to the bottom row, stunned, one life less.
void HitHero();

// Level cells (Cells.cpp).
int CountPickupsLeft(float width);
void CellPass(const PlayFrame& frame);
void LevelCompletion(const PlayFrame& frame);
void PickupIcons(const PlayFrame& frame);

// Shooters and projectiles (Shooters.cpp).
ShooterThresholds LeftShooterThresholds(int gameType);
void RunShooter(const PlayFrame& frame, int column, int row, float sx, float sy);
void ProjectilePass(const PlayFrame& frame);

}  // namespace yorv
