// The application icon: the hero's sword across a round blue shield with a gold rim. Each size is
// drawn on its own from the same shapes, so the small ones keep rims and blade at least about a
// pixel wide instead of blurring away as a shrunk copy of the large one would.
#include <cmath>

#include "Assets.h"

namespace assetgen {

namespace {

// The design is laid out on a 512-unit square.
constexpr float kDesign = 512;

Vec Along(Vec p, Vec d, float k) { return {p.x + d.x * k, p.y + d.y * k}; }

// At 16 pixels the sword's shapes would blur into one another, so it is set pixel by pixel: a
// blade two pixels wide, a guard of three, grip and pommel of one.
void SmallestSword(Canvas& c) {
    for (int k = 0; k < 5; ++k) {
        c.Set(7 + k, 8 - k, Hex(0xf4f8fc));
        c.Set(8 + k, 8 - k, Hex(0xa4b2c6));
    }
    for (int k = -1; k <= 1; ++k) c.Set(6 + k, 9 + k, Hex(0xf2c12e));
    c.Set(5, 10, Hex(0x7a4322));
    c.Set(4, 11, Hex(0xf2c12e));
}

Canvas AppIcon(int size) {
    Canvas c(size, size);
    float s = size / kDesign;
    // A design width in pixels, never thinner than `least` pixels.
    auto px = [&](float design, float least) { return std::max(design * s, least); };
    auto at = [&](float x, float y) { return Vec{x * s, y * s}; };
    float full = float(size);

    Vec mid = at(256, 256);
    float outer = 250 * s - 0.5f;
    float dark = px(12, 1.0f), gold = px(26, 1.0f);
    c.Circle(mid, outer, Hex(0x1e1430));
    c.Circle(mid, outer - dark, Hex(0xf2c12e));
    float disc = outer - dark - gold;
    c.Shape(0, 0, full, full, [&](Vec q) { return SdCircle(q, mid, disc); },
            [&](Vec q) { return Mix(Hex(0x5aa0f5), Hex(0x1b357f), std::clamp((q.y - mid.y + disc) / (2 * disc), 0.0f, 1.0f)); });
    if (size >= 48) c.Ring(mid, disc - px(14, 1.0f), px(3, 0.5f), Hex(0xffffff, 0.35f));

    if (size == 16) {
        SmallestSword(c);
        return c;
    }
    // The sword points from the lower left to the upper right; d runs towards the tip, n across.
    const Vec d{0.70710678f, -0.70710678f}, n{0.70710678f, 0.70710678f};
    // Below 32 pixels the hilt is shorter and the guard narrower, so they stay clear of the rim.
    bool small = size < 32;
    Vec hilt = small ? at(214, 298) : at(196, 316);  // centre of the cross-guard
    Vec tip = Along(hilt, d, (small ? 262 : 292) * s);
    Vec bladeBase = Along(hilt, d, 10 * s);
    float bladeHalf = px(30, 1.0f), guardHalf = px(16, 0.9f), gripHalf = px(15, 0.9f);
    float guardReach = px(small ? 62 : 80, 2.5f), pommel = px(28, 1.2f);
    Vec gripEnd = Along(hilt, d, (small ? -60 : -96) * s), pommelAt = Along(hilt, d, (small ? -76 : -116) * s);
    Vec shoulder = Along(bladeBase, d, 220 * s);  // where the edges start to close in to the point
    std::vector<Vec> blade = {Along(bladeBase, n, -bladeHalf), Along(shoulder, n, -bladeHalf), tip,
                              Along(shoulder, n, bladeHalf), Along(bladeBase, n, bladeHalf)};
    auto guard = [&](Vec q) { return SdSegment(q, Along(hilt, n, -guardReach), Along(hilt, n, guardReach), guardHalf); };
    auto grip = [&](Vec q) { return SdSegment(q, hilt, gripEnd, gripHalf); };
    auto knob = [&](Vec q) { return SdCircle(q, pommelAt, pommel); };
    auto sword = [&](Vec q) { return std::min({SdPolygon(q, blade), guard(q), grip(q), knob(q)}); };
    float rim = px(10, 0.9f);
    c.Shape(0, 0, full, full, [&](Vec q) { return sword(q) - rim; }, [&](Vec) { return Hex(0x1e1430); });
    // The blade is lit on its upper edge and shaded on the lower one, with a ridge down the middle.
    c.Shape(0, 0, full, full, [&](Vec q) { return SdPolygon(q, blade); },
            [&](Vec q) {
                float across = (q.x - hilt.x) * n.x + (q.y - hilt.y) * n.y;
                return across < 0 ? Hex(0xf4f8fc) : Hex(0xa4b2c6);
            });
    if (size >= 32)
        c.Line(Along(bladeBase, d, 20 * s), Along(shoulder, d, 30 * s), px(4, 0.5f), Hex(0xd6dee8));
    c.Shape(0, 0, full, full, grip, [&](Vec) { return Hex(0x7a4322); });
    c.Shape(0, 0, full, full, guard, [&](Vec) { return Hex(0xf2c12e); });
    c.Shape(0, 0, full, full, knob, [&](Vec) { return Hex(0xf2c12e); });
    if (size >= 48) {
        c.Circle(Along(pommelAt, n, -pommel * 0.35f), pommel * 0.35f, Hex(0xfff6c0));
        c.Line(Along(hilt, n, -guardReach * 0.8f), Along(hilt, n, -guardReach * 0.2f), guardHalf * 0.3f, Hex(0xfff6c0));
    }
    return c;
}

}  // namespace

Sheet MakeAppIcon(int size) {
    Sheet s("icon/" + std::to_string(size) + ".png", size, size, 1, 1);
    s.Put(0, AppIcon(size));
    return s;
}

}  // namespace assetgen
