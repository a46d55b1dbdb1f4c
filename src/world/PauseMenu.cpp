/*
 * Runs one update of the pause screen: rotating circles and a wobbling title around a centre 256
 * pixels in from the right edge, a paddle-and-ball toy on a circle of radius 196 with a chain of
 * trail points, the hit count and the icon column. Toy state lives in pauseMenu.paused; the
 * column's position, highlight, idle count and cog spin live in flow.menuPos slots. kdis element 1
 * makes each key press act once, and Act takes the pointer hits from DrawIcons and the key choice
 * from Keys of the same update.
 */
#include "world/PauseMenu.h"

#include <algorithm>
#include <cmath>

#include "kit/Controls.h"
#include "kit/Draw.h"
#include "kit/Ports.h"
#include "kit/Random.h"
#include "kit/ScreenArt.h"
#include "kit/Sound.h"
#include "kit/State.h"
#include "world/World.h"

namespace yorv {

namespace {

constexpr float kD2R = 0.017453292f;
constexpr float kRadius = 196;
// Trail point k uses elements 5k + 10 to 5k + 12, so point 899 ends at element 4507, inside the
// 5200 floats.
constexpr int kTrailPoints = 899;

// paused elements.
enum Toy {
    kPaddle = 0,
    kBallX = 1,
    kBallY = 2,
    kVelX = 3,
    kVelY = 4,
    kBounceSpeed = 5,
    kCooldown = 6,
    kSpin = 7,
    kHits = 8,
    kBest = 9,
};
int TrailAngle(int k) { return 5 * k + 10; }
int TrailRate(int k) { return 5 * k + 11; }
int TrailHue(int k) { return 5 * k + 12; }

constexpr int kLock = 1;  // kdis element
// Choices match highlight positions top to bottom; the ring is drawn at yc + 128 * highlight -
// 128.
enum Icon { kChoiceQuit = 0, kChoiceResume = 1, kChoiceOptions = 2 };

float SinDeg(float degrees) { return std::sin(degrees * kD2R); }
float CosDeg(float degrees) { return std::cos(degrees * kD2R); }
bool Held(int slot) { return PlayKey(slot, kDeviceAll) != 0; }

struct Point {
    float x, y;
};

Point Centre() { return {static_cast<float>(view.jscrw - 256), static_cast<float>(view.jscrh) * 0.5f}; }
// Angle 0 is straight up and angles grow clockwise, since screen y grows downward.
Point OnCircle(Point c, float degrees) { return {c.x + SinDeg(degrees) * kRadius, c.y - CosDeg(degrees) * kRadius}; }

void DrawCircles(Point c) {
    float ms = static_cast<float>(Millisecs());
    ResetDraw();
    SetCol(255, 255, 255, 0.2f);
    SetSize(1);
    SetRot(ms / 48);
    DrawImg(kCircleSheet, c.x, c.y, 1);
    SetSize(1.5f);
    SetRot(-ms / 51);
    DrawImg(kCircleSheet, c.x, c.y, 2);
    SetSize(2);
    SetRot(ms / 62);
    DrawImg(kCircleSheet, c.x, c.y, 1);
}

void DrawTitle(Point c) {
    int ms = Millisecs();
    ResetDraw();
    float x = c.x + SinDeg(static_cast<float>(ms / 40)) * 64;
    float y = c.y - CosDeg(static_cast<float>(ms / 30)) * 32;
    Text(x, y, "Paused", 1, 1, static_cast<float>(ms) * 0.25f, 16);
}

// The paddle follows the pointer stick or the left stick; the spin only drives the trail points.
void TurnPaddle() {
    ResetDraw();
    // Pointer pad x while the pointer is held, the left stick otherwise. The paddle turns 4
    // degrees per unit; the spin gains a quarter unit, decays by 0.02 per update without crossing
    // zero and is capped at 4 either way.
    float u = controls.mdAll >= 1 ? controls.mPadx : controls.blocks[kControlBlock + kCtlLeftX];
    float v = pauseMenu.paused[kSpin] + u * 0.25f;
    if (v < 0) v = std::min(v + 0.02f, 0.0f);
    if (v > 0) v = std::max(v - 0.02f, 0.0f);
    pauseMenu.paused[kSpin] = std::clamp(v, -4.0f, 4.0f);
    pauseMenu.paused[kPaddle] = std::fmod(pauseMenu.paused[kPaddle] + u * 4, 360.0f);
}

// Serves when the ball is 32 pixels off the screen or at (0, 0), where ResetPauseMenu leaves it;
// best takes the hits of the lost ball before they are cleared.
void ServeIfGone() {
    float bx = pauseMenu.paused[kBallX], by = pauseMenu.paused[kBallY];
    bool gone = bx < -32 || by < -32 || bx > static_cast<float>(view.jscrw + 32) || by > static_cast<float>(view.jscrh + 32);
    if (!gone && !(bx == 0 && by == 0)) return;
    pauseMenu.paused[kBallX] = static_cast<float>(view.jscrw - 256);
    pauseMenu.paused[kBallY] = static_cast<float>(view.jscrh / 2);
    pauseMenu.paused[kBounceSpeed] = 3;
    float a = Rnd() * 360;
    float w = Rnd() * 1.5f + 1;
    pauseMenu.paused[kVelX] = SinDeg(a) * w;
    pauseMenu.paused[kVelY] = -CosDeg(a) * w;
    pauseMenu.paused[kBest] = std::max(pauseMenu.paused[kBest], pauseMenu.paused[kHits]);
    pauseMenu.paused[kHits] = 0;
}

// The ball goes back from the paddle's middle through the centre; each hit leaves a trail point.
void Bounce(Point c, float r) {
    // Right after a serve the bounce speed is 3, so this speed is 1.5 to 3, and each hit adds 0.1.
    // The paddle angle plus 180 sends the ball back across the circle.
    float speed = (pauseMenu.paused[kBounceSpeed] - 1.5f) + r * 1.5f;
    PlaySFX(kSoundMove);
    float beta = pauseMenu.paused[kPaddle] + 180;
    pauseMenu.paused[kVelX] = SinDeg(beta) * speed;
    pauseMenu.paused[kVelY] = -CosDeg(beta) * speed;
    pauseMenu.paused[kBounceSpeed] += 0.1f;
    pauseMenu.paused[kHits] += 1;
    int h = static_cast<int>(pauseMenu.paused[kHits]);
    if (h >= 900) return;
    // atan2(dx, -dy) gives the ball's angle in OnCircle's convention; hits from 900 on are kept
    // out of the 899 points.
    pauseMenu.paused[TrailAngle(h)] = std::atan2(pauseMenu.paused[kBallX] - c.x, c.y - pauseMenu.paused[kBallY]) / kD2R;
    pauseMenu.paused[TrailRate(h)] = Rnd() + 0.5f;
    pauseMenu.paused[TrailHue(h)] = static_cast<float>(h * 20);
}

void PaddleAndBall(Point c) {
    SetCol(100, 255, 100);
    ServeIfGone();
    // The paddle is 33 squares one degree apart; a square within 10 pixels of the ball on both
    // axes is a contact. Each contact draws Rnd, bounces only when the cooldown is below 1 and
    // restarts it at 20.
    for (int i = -16; i <= 16; ++i) {
        Point p = OnCircle(c, static_cast<float>(i) + pauseMenu.paused[kPaddle]);
        Rect(p.x - 4, p.y - 4, 9, 9, 0, 0);
        if (std::fabs(p.x - pauseMenu.paused[kBallX]) >= 10 || std::fabs(p.y - pauseMenu.paused[kBallY]) >= 10) continue;
        float r = Rnd();
        if (pauseMenu.paused[kCooldown] < 1) Bounce(c, r);
        pauseMenu.paused[kCooldown] = 20;
    }
    pauseMenu.paused[kBallX] += pauseMenu.paused[kVelX];
    pauseMenu.paused[kBallY] += pauseMenu.paused[kVelY];
    float& cooldown = pauseMenu.paused[kCooldown];
    // Traced: 20 counts down to 0 and then settles at -1, so a ball lingering near the paddle
    // bounces once.
    cooldown = cooldown < 1 || cooldown > 20 ? -1 : cooldown - 1;
    Rect(pauseMenu.paused[kBallX] - 6, pauseMenu.paused[kBallY] - 6, 13, 13, 0, 0);
}

// A chain from the centre through the trail points in the order they were made.
void Trails(Point c) {
    // Each point drifts by its rate (0.5 to 1.5) times the paddle spin times 0.05, so turning the
    // paddle swirls the chain.
    int hue = Millisecs() / 24;
    Point prev = c;
    int points = std::min(static_cast<int>(pauseMenu.paused[kHits]), kTrailPoints);
    for (int k = 1; k <= points; ++k) {
        InkRot(static_cast<float>(hue) + pauseMenu.paused[TrailHue(k)], 1, 1);
        float phi = pauseMenu.paused[TrailAngle(k)];
        Point q = OnCircle(c, phi);
        Line(prev.x, prev.y, q.x, q.y);
        pauseMenu.paused[TrailAngle(k)] = phi + pauseMenu.paused[TrailRate(k)] * pauseMenu.paused[kSpin] * 0.05f;
        prev = q;
    }
}

void Count() {
    ResetDraw();
    SetSize(0.5f);
    // Shown as hits:best; best changes only on a serve, so it can lag.
    rt::String count = rt::String(static_cast<int>(pauseMenu.paused[kHits])) + ":" + rt::String(static_cast<int>(pauseMenu.paused[kBest]));
    Text(static_cast<float>(view.jscrw - 8), static_cast<float>(view.jscrh - 8), count, 2, 2, 0, 0);
}

struct Taps {
    bool quit = false, resume = false, options = false;
};

// Hit boxes use the sheet's image width at 0.75, the drawn size. The cog turns only while options
// is highlighted, its layers at 1, -2 and 4 times the spin.
Taps DrawIcons() {
    ResetDraw();
    SetSize(0.75f);
    float x = static_cast<float>(flow.menuPos[kPauseColumnX]);
    float yc = static_cast<float>(view.jscrh / 2);
    float w = drawList.imgW[kIconSheet] * 0.75f;
    Taps taps;
    DrawImg(kIconSheet, x, yc - 128, kIconQuit);
    taps.quit = MouseIn_Centered(x, yc - 128, w, w) != 0;
    DrawImg(kIconSheet, x, yc, kIconResume);
    taps.resume = MouseIn_Centered(x, yc, w, w) != 0;
    int& spin = flow.menuPos[kPauseCogSpin];
    if (flow.menuPos[kPauseHighlight] == kChoiceOptions) spin = (spin + 1) % 360;
    SetRot(static_cast<float>(spin));
    DrawImg(kIconSheet, x, yc + 128, kIconCogBack);
    SetRot(static_cast<float>(-2 * spin));
    DrawImg(kIconSheet, x, yc + 128, kIconCogMiddle);
    taps.options = MouseIn_Centered(x, yc + 128, w, w) != 0;
    SetRot(static_cast<float>(4 * spin));
    DrawImg(kIconSheet, x, yc + 128, kIconCogCentre);
    SetRot(0);
    SetSize(1.025f);
    Alpha(0.5f);
    DrawImg(kIconSheet, x, yc + 128.0f * static_cast<float>(flow.menuPos[kPauseHighlight]) - 128, kIconRing);
    ResetDraw();
    return taps;
}

// Up and down move the highlight once per press; button 1 or 2 chooses. Returns the choice or -1.
int Keys() {
    // Up wins over down in one update, and the highlight stays in 0..2. The lock clears only when
    // no direction or button is held, and a choice needs it clear, so a press that just moved, or
    // that opened the menu after LockKeys, cannot choose.
    int& highlight = flow.menuPos[kPauseHighlight];
    bool up = Held(kCtlUp), down = Held(kCtlDown);
    bool buttons = Held(kCtlButton1) || Held(kCtlButton2);
    bool moved = false;
    if (up && highlight >= 1 && controls.kdis[kLock] == 0) {
        highlight -= 1;
        moved = true;
    }
    if (!up && !down && !buttons) controls.kdis[kLock] = 0;
    if (down && !moved && highlight <= 1 && controls.kdis[kLock] == 0) {
        highlight += 1;
        moved = true;
    }
    if (moved) {
        controls.kdis[kLock] = 1;
        flow.menuPos[kPauseIdle] = 0;
        PlaySFX(kSoundMove);
    }
    return controls.kdis[kLock] == 0 && buttons ? highlight : -1;
}

void Act(Taps taps, int choice) {
    // Quit starts the end screen only if none is running; reason 2 picks the Quit Game texts.
    if (taps.quit || choice == kChoiceQuit) {
        LockKeys();
        run.paused = 0;
        PlaySFX(kSoundSelect);
        if (run.endofGame == 0) {
            run.endofGame = 1;
            run.endReason = 2;  // "Quit" / "Game"
        }
    }
    if (taps.resume || choice == kChoiceResume) {
        LockKeys();
        run.paused = 0;
        PlaySFX(kSoundSelect);
        if (sound.musicPlaying == 2) ResumeTune();
    }
    if (taps.options || choice == kChoiceOptions) {
        LockKeys();
        PlaySFX(kSoundSelect);
        flow.overlay = Overlay::Options;
    }
}

// The column slides in on opening, stays while there is input and slides out after ten idle seconds.
void SlideColumn() {
    // x stays in -64..64. It moves in 8 per update while the pointer is held or during the first
    // 30 idle updates, and out 4 per update once idle passes 580, so it takes 32 updates to go
    // from fully in to fully out. The idle count stops at 600.
    int idle = flow.menuPos[kPauseIdle];
    int x = flow.menuPos[kPauseColumnX];
    if (controls.mdAll != 0) {
        idle = 0;
        flow.menuPos[kPauseIdle] = 0;
        x += 8;
    } else if (idle < 30) {
        x += 8;
    } else if (idle > 580) {
        x -= 4;
    }
    flow.menuPos[kPauseColumnX] = std::clamp(x, -64, 64);
    if (idle <= 599) flow.menuPos[kPauseIdle] = idle + 1;
}

}  // namespace

int Pause_Menu() {
    Point c = Centre();
    DrawCircles(c);
    DrawTitle(c);
    TurnPaddle();
    PaddleAndBall(c);
    Trails(c);
    Count();
    Taps taps = DrawIcons();
    int choice = Keys();
    Act(taps, choice);
    SlideColumn();
    return 0;
}

}  // namespace yorv
