// The game's sprite sheet (36 x 36 frames, drawn at twice their size): the hero's poses, the
// ground tiles, the pickup, the trap, the shooters and their shot. Bright pixel art with a dark
// one-pixel rim.
#include <cmath>

#include "Assets.h"

namespace assetgen {

namespace {

constexpr float kPi = 3.14159265f;
const Col kRim = Hex(0x1b1226);

// Direction of an angle in degrees: 0 points down, 90 forwards (right), 180 up.
Vec Dir(float deg) { return {std::sin(deg * kPi / 180), std::cos(deg * kPi / 180)}; }
Vec Add(Vec a, Vec b, float k = 1) { return {a.x + b.x * k, a.y + b.y * k}; }

struct Palette {
    Col skin = Hex(0xf7c59f), hair = Hex(0x8a4b22), band = Hex(0xe8413c);
    Col tunic = Hex(0x3fae49), tunicLight = Hex(0x74d66c), tunicDark = Hex(0x2a7d35);
    Col belt = Hex(0x6b3b1f), buckle = Hex(0xf2c12e);
    Col pants = Hex(0x3b4f9a), pantsDark = Hex(0x2a3670);
    Col boots = Hex(0x7a4322), bootsDark = Hex(0x552e16);
    Col blade = Hex(0xeef4fa), bladeShade = Hex(0xa9b6c4), guard = Hex(0xf2c12e), grip = Hex(0x6b3b1f);
};

struct Leg {
    float thigh = 0, bend = 0;  // thigh angle, knee bend backwards
};
struct Arm {
    float upper = 0, elbow = 0;  // upper-arm angle, forearm bent forwards by elbow
};

struct Pose {
    Leg front, back;
    Arm armFront{8, 10}, armBack{-8, 10};
    float x = 18;              // body centre column
    float lift = 0;            // extra height above the ground (hops)
    bool swordInHand = false;
    float sword = 0;           // blade angle when in hand
    float arcFrom = 0, arcTo = 0;  // swing streak, when arcTo != arcFrom
    float hairWave = 0;        // 0 .. 1: phase of the headband tail
    bool hairUp = false;
};

Vec Foot(Vec hip, const Leg& l) { return Add(Add(hip, Dir(l.thigh), 5), Dir(l.thigh - l.bend), 5); }

void DrawLeg(Canvas& c, Vec hip, const Leg& l, const Palette& p, bool back) {
    Vec knee = Add(hip, Dir(l.thigh), 5);
    Vec foot = Add(knee, Dir(l.thigh - l.bend), 5);
    c.PxLine(hip, knee, 1.6f, back ? p.pantsDark : p.pants);
    c.PxLine(knee, foot, 1.5f, back ? p.pantsDark : p.pants);
    Col boot = back ? p.bootsDark : p.boots;
    c.PxLine(Add(foot, Dir(l.thigh - l.bend), -1.5f), foot, 1.6f, boot);
    c.PxLine({foot.x - 1, foot.y}, {foot.x + 2.5f, foot.y}, 1.1f, boot);
}

Vec DrawArm(Canvas& c, Vec shoulder, const Arm& a, const Palette& p, bool back) {
    Vec elbow = Add(shoulder, Dir(a.upper), 4);
    Vec hand = Add(elbow, Dir(a.upper + a.elbow), 4);
    c.PxLine(shoulder, elbow, 1.5f, back ? p.tunicDark : p.tunic);
    c.PxLine(elbow, hand, 1.2f, back ? Shade(p.skin, 0.85f) : p.skin);
    c.PxCircle(hand, 1.4f, back ? Shade(p.skin, 0.85f) : p.skin);
    return hand;
}

void DrawSword(Canvas& c, Vec hand, float angle, const Palette& p) {
    Vec d = Dir(angle), n{-d.y, d.x};
    Vec tip = Add(hand, d, 11);
    c.PxLine(Add(hand, d, -2), hand, 1.0f, p.grip);
    c.PxLine(Add(hand, d, 2), tip, 1.1f, p.blade);
    c.PxLine(Add(Add(hand, d, 3), n, 0.6f), Add(tip, n, 0.6f), 0.5f, p.bladeShade);
    c.PxLine(Add(Add(hand, d, 1.5f), n, -2.5f), Add(Add(hand, d, 1.5f), n, 2.5f), 0.9f, p.guard);
}

Canvas Hero(const Pose& pose) {
    Palette p;
    Canvas c(36, 36);
    // Stand the lower foot on the ground (its rim on row 33), then apply the hop lift.
    Vec hip0{pose.x, 0};
    float drop = std::max(Foot(hip0, pose.front).y, Foot(hip0, pose.back).y);
    Vec hip{pose.x, 31.5f - drop - pose.lift};
    Vec shoulder{pose.x, hip.y - 7};
    Vec head{pose.x + 0.5f, shoulder.y - 6};

    DrawArm(c, {shoulder.x - 1, shoulder.y + 1}, pose.armBack, p, true);
    DrawLeg(c, {hip.x - 1, hip.y}, pose.back, p, true);
    // Sword on the back while it is not in hand: only the hilt shows above the shoulder.
    if (!pose.swordInHand) {
        c.PxLine({shoulder.x - 4, shoulder.y - 3}, {shoulder.x - 2.5f, shoulder.y - 1}, 0.8f, p.grip);
        c.PxLine({shoulder.x - 5, shoulder.y}, {shoulder.x - 1.5f, shoulder.y - 2}, 0.7f, p.guard);
    }
    // Tunic with a flared hem, belt and buckle.
    c.PxPolygon({{shoulder.x - 3.5f, shoulder.y - 1}, {shoulder.x + 3.5f, shoulder.y - 1},
                 {hip.x + 4.5f, hip.y + 2}, {hip.x - 4.5f, hip.y + 2}},
                p.tunic);
    c.PxRect(int(shoulder.x - 3), int(shoulder.y), 2, int(hip.y - shoulder.y), p.tunicLight);
    c.PxRect(int(hip.x - 4), int(hip.y - 2), 9, 2, p.belt);
    c.PxRect(int(hip.x + 1), int(hip.y - 2), 2, 2, p.buckle);
    DrawLeg(c, {hip.x + 1, hip.y}, pose.front, p, false);
    // Head: hair cap, face forward, eye, headband with a tail that flutters behind.
    c.PxCircle({head.x - 0.5f, head.y - 0.5f}, 5.2f, p.hair);
    c.PxCircle({head.x + 1.3f, head.y + 0.8f}, 4.0f, p.skin);
    c.PxRect(int(head.x + 2.5f), int(head.y), 1, 2, kRim);
    c.PxRect(int(head.x - 5), int(head.y - 3), 10, 2, p.band);
    float w = std::sin(pose.hairWave * 2 * kPi);
    Vec knot{head.x - 5, head.y - 2};
    Vec tail = pose.hairUp ? Vec{knot.x - 3, knot.y - 4} : Vec{knot.x - 4.5f, knot.y + 1.5f + w};
    c.PxLine(knot, tail, 0.9f, p.band);
    c.PxLine(tail, {tail.x - 1.5f, tail.y + (pose.hairUp ? -1.5f : 1.5f - w)}, 0.7f, p.band);

    Vec hand = DrawArm(c, {shoulder.x + 1, shoulder.y + 1}, pose.armFront, p, false);
    if (pose.swordInHand) {
        DrawSword(c, hand, pose.sword, p);
        c.PxCircle(hand, 1.4f, p.skin);
    }
    c.Outline(0, 0, 36, 36, kRim);
    if (pose.arcTo != pose.arcFrom) {
        // The streak of the swing: a crescent fading towards its start.
        Vec centre = {shoulder.x + 1, shoulder.y + 1};
        float a0 = std::min(pose.arcFrom, pose.arcTo), a1 = std::max(pose.arcFrom, pose.arcTo);
        c.Shape(0, 0, 36, 36,
                [&](Vec q) {
                    float dx = q.x - centre.x, dy = q.y - centre.y;
                    float ang = std::atan2(dx, dy) * 180 / kPi;
                    if (ang < 0) ang += 360;
                    float r = std::sqrt(dx * dx + dy * dy);
                    float inside = std::max(a0 - ang, ang - a1);
                    return std::max(std::fabs(r - 14.0f) - 2.2f, inside * 0.5f);
                },
                [&](Vec q) {
                    float ang = std::atan2(q.x - centre.x, q.y - centre.y) * 180 / kPi;
                    if (ang < 0) ang += 360;
                    float t = (ang - a0) / (a1 - a0);
                    if (pose.arcTo < pose.arcFrom) t = 1 - t;
                    return Col{1, 1, 0.85f, 0.25f + 0.6f * t};
                });
    }
    return c;
}

Pose Standing() {
    Pose s;
    s.front = {4, 2};
    s.back = {-4, 2};
    return s;
}

Pose Walking(int i) {
    Pose s;
    float ph = 2 * kPi * (i - 1) / 8.0f;
    float sw = std::sin(ph);
    s.front = {30 * sw, 8 + 30 * std::max(0.0f, -std::sin(ph - 0.9f))};
    s.back = {-30 * sw, 8 + 30 * std::max(0.0f, std::sin(ph - 0.9f))};
    s.armFront = {-28 * sw, 25};
    s.armBack = {28 * sw, 25};
    s.hairWave = (i - 1) / 8.0f;
    return s;
}

Pose Hop(int k) {
    Pose s = Standing();
    if (k == 0) {  // crouch before the push
        s.front = {55, 100};
        s.back = {35, 90};
        s.armFront = {-40, 20};
        s.armBack = {-55, 20};
    } else if (k == 1) {  // stretch upwards, arms reaching
        s.front = {10, 25};
        s.back = {-15, 40};
        s.armFront = {160, 10};
        s.armBack = {140, 10};
        s.lift = 2;
        s.hairUp = true;
    } else {  // knees tucked to land on the row above
        s.front = {75, 120};
        s.back = {55, 110};
        s.armFront = {80, 30};
        s.armBack = {60, 30};
        s.lift = 3;
    }
    return s;
}

Pose Falling() {
    Pose s;
    s.front = {15, 25};
    s.back = {-20, 15};
    s.armFront = {150, -20};
    s.armBack = {200, 20};
    s.hairUp = true;
    return s;
}

Pose Hurt() {
    Pose s;
    s.front = {25, 10};
    s.back = {-10, 30};
    s.armFront = {120, 40};
    s.armBack = {230, 30};
    s.hairUp = true;
    return s;
}

// Sword swing: k = 0 rest with sword lowered, 1 lowering, 2 held out, 3 raised overhead,
// 4 half-way down, 5 full stroke.
Pose Swing(int k) {
    Pose s;
    s.x = 16;
    s.front = {25, 25};
    s.back = {-22, 10};
    s.armBack = {-30, 20};
    s.swordInHand = true;
    const float arm[6] = {30, 50, 78, 170, 115, 85};
    const float sword[6] = {48, 64, 88, 195, 120, 92};
    s.armFront = {arm[k], 0};
    s.sword = sword[k];
    if (k == 3) {
        s.front = {10, 10};
        s.back = {-12, 10};
        s.armBack = {-40, 30};
    }
    if (k == 4) {
        s.arcFrom = 200;
        s.arcTo = 120;
    }
    if (k == 5) {
        s.arcFrom = 200;
        s.arcTo = 90;
    }
    return s;
}

// A ground cell filling the frame's inner 32 x 32: a grassy ledge along the top (the floor the
// hero of the row above walks on) over a recessed earth wall, darker and partly see-through, that
// the hero of this row walks in front of.
Canvas Block(bool ladder) {
    Canvas c(36, 36);
    Rng rng(ladder ? 29 : 28);
    const Col earth = Hex(0xb8743e), earthDark = Hex(0x8d5228), earthLight = Hex(0xd08f55);
    const Col grass = Hex(0x58c23c), grassLight = Hex(0x8ee35a), grassDark = Hex(0x3a8f2a);
    const Col wall = Hex(0x6e4a2c, 0.62f), joint = Hex(0x4a2f1a, 0.75f);
    // Back wall of stacked stones.
    c.PxRect(2, 12, 32, 22, wall);
    for (int row = 0; row < 3; ++row) {
        int y = 13 + row * 7;
        c.PxRect(2, y + 6, 32, 1, joint);
        for (int x = 2 + (row % 2) * 5; x < 34; x += 10) c.PxRect(x, y, 1, 6, joint);
    }
    c.PxRect(2, 13, 32, 2, Hex(0x2a1808, 0.45f));  // shadow under the ledge
    // The ledge.
    c.PxRect(2, 2, 32, 10, earth);
    for (int i = 0; i < 12; ++i) {
        int x = rng.Int(3, 31), y = rng.Int(7, 10);
        c.PxRect(x, y, rng.Int(1, 2), 1, rng.Unit() < 0.6f ? earthDark : earthLight);
    }
    c.PxRect(2, 11, 32, 2, earthDark);
    c.PxRect(2, 2, 32, 4, grass);
    for (int x = 2; x < 34; ++x) {  // ragged grass edge hanging over the earth
        int h = 1 + int(2.0f * (0.5f + 0.5f * std::sin(x * 1.7f)) + (x % 5 == 0 ? 1 : 0));
        c.PxRect(x, 6, 1, h, grass);
        c.PxRect(x, 6 + h, 1, 1, grassDark);
    }
    c.PxRect(2, 2, 32, 1, grassLight);
    for (int x = 3; x < 34; x += 4) c.PxRect(x, 3, 2, 1, grassLight);
    if (ladder) {  // from the ledge down to the floor below
        const Col wood = Hex(0xf0c068), woodDark = Hex(0x9a6a2a);
        for (int y = 8; y < 33; y += 5) {
            c.PxRect(10, y, 16, 2, wood);
            c.PxRect(10, y + 2, 16, 1, woodDark);
        }
        for (int x : {8, 26}) {
            c.PxRect(x, 2, 3, 32, wood);
            c.PxRect(x + 2, 2, 1, 32, woodDark);
        }
    }
    return c;
}

Canvas Pickup() {
    Canvas c(36, 36);
    Vec m{18, 18};
    c.Circle(m, 16, Hex(0x7a4a00));
    c.Shape(0, 0, 36, 36, [&](Vec q) { return SdCircle(q, m, 14.6f); },
            [&](Vec q) { return Mix(Hex(0xffe36a), Hex(0xf0a020), (q.y - 4) / 28.0f); });
    c.Ring(m, 11, 1.0f, Hex(0xd98a10));
    c.Polygon(StarPoints(m, 9.5f, 4.2f, 5, 0), Hex(0xfff6c0));
    c.Polygon(StarPoints({18.5f, 18.8f}, 7.5f, 3.2f, 5, 0), Hex(0xffd23a));
    c.Circle({12, 11}, 2.2f, WithAlpha(Hex(0xffffff), 0.85f));
    return c;
}

// Spikes rising from a slot: height 0 (retracted) .. 3 (fully out).
Canvas Trap(int stage) {
    Canvas c(36, 36);
    const float heights[4] = {2, 7, 13, 22};
    float h = heights[stage];
    const Col steel = Hex(0xdfe6ee), steelDark = Hex(0x8d98a8);
    for (int i = 0; i < 4; ++i) {
        float x = 8.5f + 6.5f * i;
        c.PxPolygon({{x - 3, 32}, {x + 3, 32}, {x, 32 - h}}, steel);
        c.PxPolygon({{x, 32}, {x + 3, 32}, {x, 32 - h}}, steelDark);
        if (stage >= 2) c.PxPolygon({{x - 1.2f, 35 - h}, {x + 1.2f, 35 - h}, {x, 32 - h}}, Hex(0xff4040));
    }
    c.PxRect(3, 31, 30, 4, Hex(0x4a4458));
    c.PxRect(3, 31, 30, 1, Hex(0x7a7290));
    for (int x : {5, 30}) c.PxRect(x, 33, 1, 1, Hex(0xc0b8d0));
    c.Outline(0, 0, 36, 36, kRim);
    return c;
}

// A stone turret with its barrel pointing left; charge 0 .. 2 as the next shot nears.
Canvas Shooter(int charge) {
    Canvas c(36, 36);
    const Col stone = Hex(0x8e7cc3), stoneLight = Hex(0xb7a6e6), stoneDark = Hex(0x5f4f94);
    const Col metal = Hex(0x45485a), metalLight = Hex(0x767a92);
    c.PxRect(7, 29, 24, 4, stoneDark);                                    // plinth
    c.PxCircle({19, 24}, 9.5f, stone);                                    // dome
    c.PxRect(9, 24, 20, 6, stone);
    c.PxCircle({16.5f, 20}, 3.5f, stoneLight);
    c.PxRect(3, 17, 12, 7, metal);                                        // barrel
    c.PxRect(3, 18, 12, 2, metalLight);
    c.PxRect(2, 16, 3, 9, metal);                                         // muzzle ring
    const Col eyes[3] = {Hex(0xa02828), Hex(0xff7a1a), Hex(0xfff06a)};
    c.PxCircle({22, 22}, 3.2f, Hex(0x241a30));
    c.PxCircle({22, 22}, 2.2f, eyes[charge]);
    c.Outline(0, 0, 36, 36, kRim);
    if (charge > 0) {  // glow building up in the muzzle
        float r = charge == 1 ? 3.5f : 6.0f;
        c.Shape(0, 6, 14, 34, [&](Vec q) { return SdCircle(q, {2.5f, 20.5f}, r); },
                [&](Vec q) {
                    float d = std::sqrt((q.x - 2.5f) * (q.x - 2.5f) + (q.y - 20.5f) * (q.y - 20.5f)) / r;
                    return Col{1, 0.95f - 0.4f * d, 0.5f - 0.5f * d, 1 - d * 0.7f};
                });
        c.Circle({22, 22}, charge == 1 ? 4.5f : 6.0f, WithAlpha(eyes[charge], 0.35f));
    }
    if (charge == 2)
        for (int i = 0; i < 5; ++i) {
            Vec d = Dir(200 + 35.0f * i);
            c.Line(Add({2.5f, 20.5f}, d, 7), Add({2.5f, 20.5f}, d, 10), 0.6f, Hex(0xfff6b0));
        }
    return c;
}

Canvas Projectile() {
    Canvas c(36, 36);
    Vec m{18, 18};
    c.Shape(0, 0, 36, 36, [&](Vec q) { return SdCircle(q, m, 10); },
            [&](Vec q) {
                float d = std::sqrt((q.x - m.x) * (q.x - m.x) + (q.y - m.y) * (q.y - m.y)) / 10;
                Col inner = Hex(0xffffe0), mid = Hex(0xffc030), outer = Hex(0xff4a10);
                Col col = d < 0.45f ? Mix(inner, mid, d / 0.45f) : Mix(mid, outer, (d - 0.45f) / 0.55f);
                col.a = d < 0.6f ? 1.0f : 1.0f - (d - 0.6f) / 0.4f * 0.8f;
                return col;
            });
    c.Ring(m, 6.5f, 0.7f, WithAlpha(Hex(0xffffff), 0.5f));
    return c;
}

}  // namespace

Sheet MakeGameSprites() {
    Sheet s("514/gfx.png", 36, 36, 49, 7);
    s.Put(0, Hero(Standing()));
    for (int i = 1; i <= 8; ++i) s.Put(i, Hero(Walking(i)));
    for (int k = 0; k < 3; ++k) s.Put(9 + k, Hero(Hop(k)));
    s.Put(12, Hero(Falling()));
    s.Put(13, Hero(Hurt()));
    for (int k = 0; k < 6; ++k) s.Put(14 + k, Hero(Swing(k)));
    s.Put(22, Pickup());
    for (int k = 0; k < 4; ++k) s.Put(23 + k, Trap(k));
    s.Put(28, Block(false));
    s.Put(29, Block(true));
    for (int k = 0; k < 3; ++k) {
        Canvas left = Shooter(k);
        s.Put(35 + k, left);
        s.Put(42 + k, left.Mirrored());
    }
    s.Put(38, Projectile());
    return s;
}

}  // namespace assetgen
