#include "world/RunFlow.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "audio/Audio.h"
#include "kit/Controls.h"
#include "kit/Draw.h"
#include "world/PauseMenu.h"
#include "kit/State.h"
#include "kit/Sound.h"
#include "world/Level.h"
#include "world/World.h"
#include "runtime/String.h"

namespace yorv {

namespace {

constexpr int kLockPause = 20;
constexpr int kIcons = 90;
constexpr int kHoldFrame = 90;  // the screen is fully in until here; the menu takes over
constexpr int kLastFrame = 160;
constexpr float kPauseCorner = 48;

int requestedDifficulty = 0;

void TogglePause() {
    kdis[kLockPause] = 1;
    YORV_Paused = 1 - YORV_Paused;
    if (YORV_Paused == 1 && YORV_MusicPlaying == 1) PauseTune();
    if (YORV_Paused == 0 && YORV_MusicPlaying == 2) ResumeTune();
    LockKeys();
}

void PauseKey() {
    if (PlayKey(kCtlBack, kDeviceAll) == 0) {
        kdis[kLockPause] = 0;
        return;
    }
    if (kdis[kLockPause] == 0) TogglePause();
}

// The pause menu's state starts afresh for the next pause.
void ResetPauseMenu() {
    YORV_MenuPos[41] = -64;
    YORV_MenuPos[42] = 0;
    for (int element : {0, 1, 2, 8, 9}) paused[element] = 0;  // paddle at the top, ball unserved
}

void PauseIcon() {
    ResetDraw();
    SetSize(0.4f);
    Alpha(KeyPadMouse == 0 || KeyPadMouse == 1 ? 0.1f : 0.5f);
    if (YORV_ScreenshotMode != 1) DrawImg(kIcons, 24, 24, 0);
}

// A touch in the top-left corner pauses, once per touch.
void TouchPause() {
    for (int t = 0; t < 10; ++t) {
        if (YORV_Touch[10 * t] != 1) continue;
        float x = YORV_Touch[10 * t + 1], y = YORV_Touch[10 * t + 2];
        if (std::sqrt(x * x + y * y) > kPauseCorner) continue;
        if (mdis[0] != 0) return;
        YORV_Paused = 1;
        mdis[0] = 1;
        LockKeys();
        if (YORV_MusicPlaying == 1) PauseTune();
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
    return kTexts[reason >= 1 && reason <= 4 ? reason : 0];
}

// Two dark halves close in from the left and the right; slide runs from far negative to 0.
void DrawBanners(int slide) {
    float c = static_cast<float>(slide);
    float w = static_cast<float>(jscrw), h = static_cast<float>(jscrh);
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
    const EndTexts& texts = TextsFor(YORV_EndReason);
    float middle = static_cast<float>(jscrh / 2);
    ResetDraw();
    SetCol(255, 255, 255);
    Alpha(1);
    SetSize(2);
    Text(jscrw * 0.35f, middle - offset - 36, texts.line1, 1, 1, 0, 0);
    Text(jscrw * 0.65f, middle + offset + 36, texts.line2, 1, 1, 0, 0);
}

void EndTimeline(int n) {
    if (n == 60) {
        audio::StopMusic();
        YORV_MusicPlaying = 0;
    }
    if (n == 70) PlaySFX(96, 1, 1, 0);
    if (n == kHoldFrame) YORV_GameMode = 1;
    if (n > kLastFrame) {
        YORV_EndofGame = 0;
        YORV_EndReason = 0;
    }
}

}  // namespace

int GotoGame() {
    ResetWorld();
    Hero(kPlrY) = 256;
    Hero(kPlrLives) = 3;
    Hero(kPlrLevel) = 0;
    Hero(kPlrShooterSpeed) = 0.5f;
    Hero(kPlrX) = static_cast<float>(jscrw / 2 - 64);
    GetLev();
    YORV_GameMode = 10;
    return 0;
}

int InGame() {
    PauseKey();
    if (YORV_EndofGame > 0) {
        YORV_Paused = 0;  // the end-of-run screen cannot be paused
    } else if (YORV_Paused == 1) {
        Pause_Menu();
        if (YORV_Paused != 0) return 0;
    }
    ResetPauseMenu();
    PauseIcon();
    TouchPause();
    return 0;
}

int GameOver() {
    ResetDraw();
    int n = ++YORV_EndofGame;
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

void RequestRun(int difficulty) { requestedDifficulty = difficulty; }

bool StartRequestedRun() {
    if (requestedDifficulty == 0) return false;
    YORV_GameType = requestedDifficulty;
    YORV_GameMode = 11;
    requestedDifficulty = 0;
    return true;
}

}  // namespace yorv
