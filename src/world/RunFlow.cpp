/*
 * Drives a run from start to end. GotoGame resets the world and loads the first level, InGame
 * handles pausing each update, GameOver plays the end screen while run.endofGame counts its
 * frames, and GotoMenu records the score and returns to the menu. StartRequestedRun turns the
 * difficulty stored by RequestRun into a starting run.
 */
#include "world/RunFlow.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "kit/Controls.h"
#include "kit/Draw.h"
#include "kit/Sound.h"
#include "kit/State.h"
#include "runtime/String.h"
#include "world/Level.h"
#include "world/PauseMenu.h"
#include "world/Update.h"
#include "world/World.h"

namespace yorv {

namespace {

constexpr int kLockPause = 20;
constexpr int kIcons = 90;
constexpr int kHoldFrame = 90;  // the screen is fully in until here; the menu takes over
constexpr int kLastFrame = 160;
constexpr float kPauseCorner = 48;

int requestedDifficulty = 0;

// The kLockPause lock keeps a held back key from toggling again; music state 1 is paused and state
// 2 resumed.
void TogglePause() {
    controls.kdis[kLockPause] = 1;
    run.paused = 1 - run.paused;
    if (run.paused == 1 && sound.musicPlaying == 1) PauseTune();
    if (run.paused == 0 && sound.musicPlaying == 2) ResumeTune();
    LockKeys();
}

void PauseKey() {
    if (PlayKey(kCtlBack, kDeviceAll) == 0) {
        controls.kdis[kLockPause] = 0;
        return;
    }
    if (controls.kdis[kLockPause] == 0) TogglePause();
}

// The pause menu's state starts afresh for the next pause.
void ResetPauseMenu() {
    flow.menuPos[kPauseColumnX] = -64;
    flow.menuPos[kPauseIdle] = 0;
    // A ball at (0, 0) makes the next pause serve afresh, and the column starts at -64 so it
    // slides in. Runs on every update that ends unpaused.
    for (int element : {0, 1, 2, 8, 9}) pauseMenu.paused[element] = 0;  // paddle at the top, ball unserved
}

void PauseIcon() {
    ResetDraw();
    SetSize(0.4f);
    Alpha(controls.keyPadMouse == 0 || controls.keyPadMouse == 1 ? 0.1f : 0.5f);
    if (flow.screenshotMode != 1) DrawImg(kIcons, 24, 24, 0);
}

// A touch in the top-left corner pauses, once per touch.
void TouchPause() {
    // Each touch takes 10 floats: an active flag of 1, then x and y. Only a touch within 48 pixels
    // of the top-left corner pauses, and a set mdis[0] stops it pausing again.
    for (int t = 0; t < 10; ++t) {
        if (controls.touch[10 * t] != 1) continue;
        float x = controls.touch[10 * t + 1], y = controls.touch[10 * t + 2];
        if (std::sqrt(x * x + y * y) > kPauseCorner) continue;
        if (controls.mdis[0] != 0) return;
        run.paused = 1;
        controls.mdis[0] = 1;
        LockKeys();
        if (sound.musicPlaying == 1) PauseTune();
        return;
    }
}

struct EndTexts {
    rt::String line1, line2;
};

const EndTexts& TextsFor(int reason) {
    static const std::array<EndTexts, 5> kTexts{{{"Game", "Over"},
                                                 {"Level", "Complete"},
                                                 {"Quit", "Game"},
                                                 {"You Got", "Cuddled"},
                                                 {"Out Of", "Time"}}};
    // Reasons outside 1..4 show Game Over.
    return kTexts[reason >= 1 && reason <= 4 ? reason : 0];
}

// Two dark halves close in from the left and the right; slide runs from far negative to 0.
void DrawBanners(int slide) {
    float c = static_cast<float>(slide);
    float w = static_cast<float>(view.jscrw), h = static_cast<float>(view.jscrh);
    float e = c - 124, d = -128 - c;
    ResetDraw();
    SetRot(45);
    SetCol(50, 50, 0);
    Alpha(0.75f);
    Triangle(e, -128, c + w + 132, h + 128, e, h + 128);
    SetCol(50, 25, 0);
    Triangle(d, -128, w + 132 - c, -128, w + 132 - c, h + 128);
}

void DrawEndTexts(int offset) {
    const EndTexts& texts = TextsFor(run.endReason);
    float middle = static_cast<float>(view.jscrh / 2);
    ResetDraw();
    SetCol(255, 255, 255);
    Alpha(1);
    SetSize(2);
    Text(view.jscrw * 0.35f, middle - offset - 36, texts.line1, 1, 1, 0, 0);
    Text(view.jscrw * 0.65f, middle + offset + 36, texts.line2, 1, 1, 0, 0);
}

// Frame 60 stops the tune, 70 plays sound 96 and 90 switches to LeavingRun; after 160 the counter
// and reason are cleared.
void EndTimeline(int n) {
    if (n == 60) StopTune();
    if (n == 70) PlaySFX(96, 1, 1, 0);
    if (n == kHoldFrame) flow.mode = GameMode::LeavingRun;
    if (n > kLastFrame) {
        run.endofGame = 0;
        run.endReason = 0;
    }
}

}  // namespace

int GotoGame() {
    ResetWorld();
    Hero(kPlrY) = 256;
    Hero(kPlrLives) = 3;
    Hero(kPlrLevel) = 0;
    Hero(kPlrShooterSpeed) = 0.5f;
    Hero(kPlrX) = static_cast<float>(view.jscrw / 2 - 64);
    GetLev();
    flow.mode = GameMode::Playing;
    return 0;
}

int InGame() {
    PauseKey();
    // A paused run returns early, so the menu state survives; when the menu unpauses the run, the
    // same update falls through to the reset.
    if (run.endofGame > 0) {
        run.paused = 0;  // the end-of-run screen cannot be paused
    } else if (run.paused == 1) {
        Pause_Menu();
        if (run.paused != 0) return 0;
    }
    ResetPauseMenu();
    PauseIcon();
    TouchPause();
    return 0;
}

int GameOver() {
    ResetDraw();
    int n = ++run.endofGame;
    // t rises 0..89 over frames 1..90 and falls 69..0 over 91..160. Worked: t 0 gives b -1280 and
    // c -2240, t 30 gives b -320 and c -320; the banners meet at t 35 and the texts at t 40.
    int t = n <= kHoldFrame ? n - 1 : kLastFrame - n;
    int b = (t - 40) * 32;
    int c = 0;
    if (b > 0)
        b = 0;
    else
        c = std::min(2 * b + 320, 0);
    DrawBanners(c);
    DrawEndTexts(b);
    EndTimeline(n);
    return 0;
}

void GotoMenu(Screens& screens) {
    flow.mode = GameMode::Menu;
    StopTune();
    LockKeys();
    int difficulty = run.gameType;
    flow.lastPlay = difficulty;
    flow.lastRank = RecordScore(difficulty, static_cast<int>(Hero(kPlrScore)), static_cast<int>(Hero(kPlrAwards)));
    if (player.settings[kSetPlays] < kMostPlays) player.settings[kSetPlays] += 1;
    screens.RunRecorded();
}

// Each difficulty owns 20 scores: 0..4 best, 5..9 latest runs newest first, 10..14 the second
// figures of the best. A score must beat a stored one, so a tie ranks below it. Example: best 500,
// 400, 300, 200, 100 and score 350 give rank 2 and drop 100. Returns -1 when unranked.
int RecordScore(int difficulty, int score, int second) {
    int base = 20 * difficulty;
    int rank = -1;
    for (int r = 0; r < 5 && rank < 0; ++r)
        if (score > player.scores[base + r]) rank = r;
    if (rank >= 0) {
        // The best scores and their second figures move down one place from the rank on.
        for (int r = 4; r > rank; --r) {
            player.scores[base + r] = player.scores[base + r - 1];
            player.scores[base + 10 + r] = player.scores[base + 10 + r - 1];
        }
        player.scores[base + rank] = score;
        player.scores[base + 10 + rank] = second;
    }
    // Every score enters the latest list, ranked or not.
    for (int r = 9; r > 5; --r) player.scores[base + r] = player.scores[base + r - 1];
    player.scores[base + 5] = score;
    return rank;
}

void RequestRun(int difficulty) { requestedDifficulty = difficulty; }

// Difficulty 0 means no request; clearing it makes a request start exactly one run.
bool StartRequestedRun() {
    if (requestedDifficulty == 0) return false;
    run.gameType = requestedDifficulty;
    flow.mode = GameMode::StartingRun;
    requestedDifficulty = 0;
    return true;
}

}  // namespace yorv
