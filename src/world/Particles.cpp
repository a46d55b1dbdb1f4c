/*
 * Keeps short-lived effects in the ring run.part, kPartStride floats per record. ThrowParticle
 * fills the record after run.partto, wrapping at kParticles, whether or not that record is still
 * live. DoParticles visits every record with a positive type and hands it to RunParticle, which
 * moves, draws and fades it. A record dies when its type becomes 0, on fading out or on leaving
 * the screen by more than 128 pixels.
 */
#include "world/Particles.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "kit/Draw.h"
#include "kit/Ports.h"
#include "kit/Random.h"
#include "runtime/String.h"
#include "world/World.h"

namespace yorv {

namespace {

constexpr double kD2R = 0.017453292;
constexpr int kSlotFull = 70;   // "part-shapefull"
constexpr int kSlotShape = 71;  // "parts_shape"
constexpr int kSlotSmoke = 72;  // "parts_smoke"

// The look and motion of one particle type.
struct Style {
    int image = kSlotFull;
    float size = 1;
    float fade = 0.02f;
};

// Smoke grows as it fades: alpha 1 gives size 1, 0.5 gives 3 and 0 gives 5. Fade 0.02 lasts 50
// updates and 0.01 lasts 100. Unknown types take the defaults.
Style StyleOf(int type, float alpha) {
    switch (type) {
    case kSmoke: return {kSlotSmoke, 5 - 4 * alpha, 0.02f};
    case kSlowSmoke: return {kSlotSmoke, 5 - 4 * alpha, 0.01f};
    case kFalling:
    case kBouncing: return {kSlotFull, 0.3f, 0.02f};
    case kDrifting: return {kSlotShape, 0.3f, 0.015f};
    case kScorePopUp: return {kSlotFull, 0.3f, 0.02f};
    default: return {};
    }
}

// Millisecs() / 24 turns the phase one degree per 24 ms, and each record is 35 degrees further on,
// so neighbours sway out of step by at most 0.3 pixels per update.
void Sway(float* p, int record) {
    double angle = static_cast<double>(Millisecs() / 24) + 35.0 * record;
    p[kPartX] = static_cast<float>(p[kPartX] + 0.3 * std::sin(angle * kD2R));
}

// The motion a type adds each frame, with its draws from the generator in a fixed order.
void Move(float* p, int type, int record) {
    switch (type) {
    case kSmoke:
    case kSlowSmoke: {
        // Screen y grows downward, so lowering the y speed makes smoke rise: by 0.025 to 0.1 per
        // update, and half that for slow smoke.
        double rise = type == kSmoke ? Rnd() * 0.075 + 0.025 : Rnd() * 0.0375 + 0.0125;
        p[kPartSpeedY] = static_cast<float>(p[kPartSpeedY] - rise);
        p[kPartSpeedX] = static_cast<float>(p[kPartSpeedX] * (Rnd() * 0.03 + 0.95));
        Sway(p, record);
        break;
    }
    case kFalling:
        p[kPartSpeedY] = static_cast<float>(p[kPartSpeedY] + (Rnd() * 0.15 + 0.1));
        p[kPartSpeedX] = static_cast<float>(p[kPartSpeedX] * (Rnd() * 0.03 + 0.95));
        break;
    case kBouncing:
        p[kPartSpeedY] = static_cast<float>(p[kPartSpeedY] + (Rnd() * 0.15 + 0.15));
        // Extra holds the floor set at the throw; below it the particle is sent back up at 2.5 to
        // 4, and only then is this Rnd drawn.
        if (p[kPartY] > p[kPartExtra]) p[kPartSpeedY] = static_cast<float>(-(Rnd() * 1.5 + 2.5));
        p[kPartSpeedX] = static_cast<float>(p[kPartSpeedX] * (Rnd() * 0.014 + 0.985));
        break;
    case kScorePopUp: p[kPartSpeedY] = std::max(p[kPartSpeedY] - 0.02f, -0.35f); break;
    default: break;
    }
}

// Pop-up numbers are few and repeat (50, 25, 5): their texts are made once and kept.
const rt::String& NumberText(int value) {
    // Values 0 to 255 are each built once; any other value rewrites one shared string, whose
    // reference holds only until the next out-of-range call.
    static std::array<rt::String, 256> cache;
    static std::array<bool, 256> made{};
    if (value < 0 || value >= 256) {
        static rt::String other;
        other = rt::String(value);
        return other;
    }
    if (!made[value]) {
        cache[value] = rt::String(value);
        made[value] = true;
    }
    return cache[value];
}

void DrawParticle(const float* p, int record, const Style& style, float sx, float sy) {
    Ink(static_cast<int>(p[kPartColour]), 1);
    SetSize(style.size, style.size);
    SetRot(p[kPartRotation]);
    Alpha(std::clamp(p[kPartAlpha], 0.0f, 1.0f));
    if (static_cast<int>(p[kPartType]) == kScorePopUp)
        Text(sx, sy, NumberText(static_cast<int>(p[kPartExtra])), 1, 1, 0, 0);
    else
        DrawImg(style.image, sx, sy, record % 16);
}

// Position moves by the previous update's speed, and sx, sy are taken before Sway shifts x, so
// Move's changes show one update later. Fading after drawing lets a new particle draw once at full
// alpha.
void RunParticle(float* p, int record) {
    p[kPartX] += p[kPartSpeedX];
    p[kPartY] += p[kPartSpeedY];
    p[kPartRotation] = std::fmod(p[kPartRotation] + p[kPartSpin], 360.0f);
    float sx = p[kPartX] - view.scrx, sy = p[kPartY] - view.scry;
    int type = static_cast<int>(p[kPartType]);
    Style style = StyleOf(type, p[kPartAlpha]);
    Move(p, type, record);
    DrawParticle(p, record, style, sx, sy);
    p[kPartAlpha] -= style.fade;
    if (p[kPartAlpha] <= 0) {
        p[kPartAlpha] = 0;
        p[kPartType] = 0;
    }
    if (sx < -128 || sy < -128 || sx > view.jscrw + 128 || sy > view.jscrh + 128) p[kPartType] = 0;
}

}  // namespace

// Angle 0 throws straight up and 90 to the right. Rnd is drawn for rotation, then spin (-3 to 3
// degrees per update), then Rand for extra; bouncing replaces extra with a floor up to 16 pixels
// from y. Always returns 0.
int ThrowParticle(float x, float y, int type, int colour, float angle, float speed) {
    run.partto = (run.partto + 1) % kParticles;
    float* p = &run.part[kPartStride * run.partto];
    p[kPartType] = static_cast<float>(type);
    p[kPartX] = x;
    p[kPartY] = y;
    p[kPartSpeedX] = static_cast<float>(std::sin(angle * kD2R) * speed);
    p[kPartSpeedY] = static_cast<float>(-std::cos(angle * kD2R) * speed);
    p[kPartAlpha] = 1;
    p[kPartRotation] = static_cast<float>(Rnd() * 360.0);
    p[kPartSpin] = static_cast<float>(Rnd() * 6.0 - 3);
    p[kPartExtra] = static_cast<float>(Rand(0, 15));
    if (type == kBouncing) p[kPartExtra] = static_cast<float>(y + Rnd() * 32.0 - 16);
    p[kPartColour] = static_cast<float>(colour);
    return 0;
}

int ThrowShape(int colour, float x, float y, float angle, float speed) {
    return ThrowParticle(x, y, kDrifting, colour, angle, speed);
}

int ThrowDebris(float x, float y, float angle, float speed) {
    return ThrowParticle(x, y, kFalling, kWhite, angle, speed);
}

// ResetDraw on both sides keeps particle colour, size, rotation and alpha out of other drawing.
int DoParticles() {
    ResetDraw();
    for (int i = 0; i < kParticles; ++i) {
        float* p = &run.part[kPartStride * i];
        if (p[kPartType] > 0) RunParticle(p, i);
    }
    ResetDraw();
    return 0;
}

}  // namespace yorv
