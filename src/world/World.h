// The world of a run: the fixed tables of level cells, players, projectiles, particles and stars
// with their record layouts, and the small operations that reset them, award points and end a run.
#pragma once

#include <array>

namespace yorv {

// Level cells: slot s of the cell at column c, row r is grid[s + 10c + 650r]. A level uses rows
// 0..5 and columns 0..W, W at most kMaxWidth; row 6, below the bottom, is read but never written.
// Cells outside the grid read as empty.
inline constexpr int kCellStride = 10;
inline constexpr int kLevelRows = 6;
inline constexpr int kBottomRow = 5;
inline constexpr int kCellSize = 64;
inline constexpr int kMaxWidth = 64;
inline constexpr int kRowStride = kCellStride * (kMaxWidth + 1);
inline constexpr int kGridLength = kRowStride * (kLevelRows + 1);
enum CellSlot { kCellTerrain = 0, kCellItem = 1, kCellTimer = 5, kCellSpeed = 6, kCellReachable = 9 };
// Terrain values (cell slot 0) and item values (slot 1), stored as floats.
inline constexpr float kEmpty = 0, kSolid = 1, kClimbable = 2;
inline constexpr float kNoItem = 0, kPickup = 1, kTrap = 2, kShooterLeft = 5, kShooterRight = 6;

// Players: player p owns plr[100(p - 1) .. 100(p - 1) + 99]; only player 1, the hero, plays.
inline constexpr int kPlayerStride = 100;
enum PlayerSlot {
    kPlrX = 1,
    kPlrY = 2,             // a multiple of 64 whenever the hero is settled
    kPlrSpeed = 3,         // horizontal speed of this frame
    kPlrClimbOffset = 4,   // drawing offset while hopping up, 0 or negative
    kPlrFacing = 5,        // -1 left, 1 right, 0 before the first turn
    kPlrWalk = 6,          // walk animation counter
    kPlrColumn = 8,
    kPlrRow = 9,
    kPlrClimb = 15,        // 16 at the start of a hop, counts down
    kPlrFall = 16,         // 0, or 7..64 while dropping one row
    kPlrAttack = 17,       // 0, or 1..15 while the sword swings
    kPlrStun = 18,         // 120 after a hit, counts down
    kPlrScore = 50,
    kPlrLives = 51,
    kPlrAwards = 52,
    kPlrShownScore = 53,
    kPlrLevel = 55,
    kPlrShooterSpeed = 56,
    kPlrWidth = 57,        // W, the index of the last column
    kPlrComplete = 58,     // level-complete counter
    kPlrPickups = 59,      // pickups of the level minus one
};

// Projectiles: records of 10 numbers, 101 in use.
inline constexpr int kObjStride = 10;
inline constexpr int kProjectiles = 101;
enum ObjSlot { kObjActive = 0, kObjX = 1, kObjY = 2, kObjSpeed = 3, kObjSpare = 4, kObjAge = 5 };

// Particles: a ring of 250 records of 10 numbers.
inline constexpr int kPartStride = 10;
inline constexpr int kParticles = 250;
enum PartSlot {
    kPartType = 0,
    kPartX = 1,
    kPartY = 2,
    kPartSpeedX = 3,
    kPartSpeedY = 4,
    kPartRotation = 5,
    kPartSpin = 6,
    kPartAlpha = 7,
    kPartExtra = 8,
    kPartColour = 9,
};

// Star field: 251 records; slots frame, x, y, speed, (unused), angle, spin.
inline constexpr int kStars = 251;

enum EndReason { kEndGameOver = 0, kEndLevelComplete = 1, kEndQuit = 2, kEndCuddled = 3, kEndOutOfTime = 4 };

// One run: the difficulty, the end-of-run screen, the pause, and the world's tables. The menu
// (or the command line) sets the difficulty before the run starts; GotoGame resets the rest
// (ResetWorld); play, the particles, the run flow and the pause menu write them.
struct RunState {
    int gameType = 0;   // YORV_GameType: difficulty, 1 Easy, 2 Normal, 3 Hard
    int endofGame = 0;  // YORV_EndofGame: frame of the end-of-run screen, 0 when it is not shown
    int endReason = 0;  // YORV_EndReason, an EndReason
    int paused = 0;     // YORV_Paused: 1 while the pause menu is open
    std::array<float, kGridLength> grid{};
    float offGrid = 0;  // what Cell gives outside the grid
    std::array<float, 1024> plr{};
    std::array<float, 10240> obj{};
    std::array<float, 2600> part{};
    std::array<float, 2600> astar{};
    int partto = 0;  // YORV_Partto: particle record written last
};
inline RunState run;

inline float& Cell(int column, int row, int slot) {
    if (column < 0 || column > kMaxWidth || row < 0 || row > kLevelRows || slot < 0 || slot >= kCellStride) {
        run.offGrid = 0;  // empty to read; a write goes nowhere
        return run.offGrid;
    }
    return run.grid[slot + kCellStride * column + kRowStride * row];
}
inline float& Hero(int slot) { return run.plr[slot]; }
inline float& Obj(int record, int slot) { return run.obj[kObjStride * record + slot]; }
inline float& Part(int record, int slot) { return run.part[kPartStride * record + slot]; }

void ResetGrid();
void ResetPlrs();
void ResetObjs();
void ResetParticles();
// Reseeds the generator from the clock and refills the star field.
void ResetStars();
void FlushGame(int clearGrid, int clearPlayers, int clearObjects);
// The world resets of the program start and of every run start.
void ResetWorld();

// Awards points to player 1..7 (others get none) with a score pop-up at (x, y) unless x is -3717.
int Gimme(int points, float x, float y, int playerNumber);
// Element index 10i of the first record i in 0..count whose element stride*i is 0, else -1.
int FreeObj(int count, int stride);
float Dist(float x1, float y1, float x2, float y2);
// Starts the end-of-run screen; the first reason wins.
void EndGame(int reason);
void SetScrollSpeed(float x, float y);

}  // namespace yorv
