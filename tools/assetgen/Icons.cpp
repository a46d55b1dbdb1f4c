// The framework's icon sheet (128 x 128 frames): pause, quit, resume, the highlight ring, the life
// heart, two logos, back, the three layers of the spinning options cog, and a few spares.
#include <cmath>

#include "Assets.h"
#include "Symbols.h"

namespace assetgen {

namespace {

constexpr float kPi = 3.14159265f;
const Vec kMid{64, 64};

Canvas BadgeIcon(Symbol s, Col top, Col bottom, float size = 56) {
    Canvas c(128, 128);
    DrawBadge(c, kMid, 54, top, bottom);
    DrawSymbolShadowed(c, s, kMid, size, Hex(0xffffff));
    return c;
}

void Word(Canvas& c, const TrueType& sans, const char* text, float em, Vec centre, Col col) {
    Mask m = sans.Word(text, sans.ScaleForEm(em));
    DrawMask(c, m, centre.x - (m.x0 + m.w * 0.5f), centre.y - (m.y0 + m.h * 0.5f), col);
}

// The credits write a caption right above each of the two marks below, inside the mark's frame:
// the marks leave the frame's top rows empty so the captions stay readable.
constexpr float kMarkTop = 34;
constexpr float kMarkRadius = (128 - kMarkTop) / 2;
const Vec kMarkMid{64, kMarkTop + kMarkRadius};

// The development tool's mark: a cog with "C++" on it.
Canvas ToolLogo(const TrueType& sans) {
    Canvas c(128, 128);
    float r = kMarkRadius, s = r / 58;
    Vec m = kMarkMid;
    DrawGear(c, {m.x, m.y + 2 * s}, r, 48 * s, 0, 12, Hex(0x141022));
    DrawGear(c, m, 56 * s, 46 * s, 0, 12, Hex(0x5a8fd8));
    c.Circle(m, 40 * s, Hex(0x2b4f96));
    c.Ring(m, 40 * s, 2 * s, Hex(0x9cc4ff));
    Word(c, sans, "C++", 36 * s, {m.x, m.y + 2 * s}, Hex(0x141022));
    Word(c, sans, "C++", 36 * s, {m.x - 1, m.y - 1}, Hex(0xffffff));
    return c;
}

// The maker's mark: a snowy peak under a sun in a round frame. The scenery is laid out on a
// 128-unit square and shrunk into the mark's circle.
Canvas MakerLogo() {
    Canvas c(128, 128);
    float r = kMarkRadius, s = r / 58;
    Vec m = kMarkMid;
    auto at = [&](Vec q) { return Vec{m.x + (q.x - 64) * s, m.y + (q.y - 64) * s}; };
    float inner = 54 * s;
    c.Circle(m, r, Hex(0x141022));
    float top = m.y - inner;
    c.Shape(0, 0, 128, 128, [&](Vec q) { return SdCircle(q, m, inner); },
            [&](Vec q) { return Mix(Hex(0x8fd8ff), Hex(0xfff0c0), (q.y - top) / (2 * inner)); });
    c.Circle(at({84, 46}), 14 * s, Hex(0xffc83a));
    c.Circle(at({84, 46}), 10 * s, Hex(0xffe680));
    auto clip = [&](std::vector<Vec> poly, Col col) {
        for (Vec& v : poly) v = at(v);
        c.Shape(0, 0, 128, 128, [&](Vec q) { return std::max(SdPolygon(q, poly), SdCircle(q, m, inner)); },
                [&](Vec) { return col; });
    };
    clip({{0, 128}, {30, 70}, {46, 86}, {62, 40}, {100, 100}, {128, 128}}, Hex(0x5b6fa8));
    clip({{62, 40}, {72, 56}, {66, 54}, {60, 60}, {54, 52}}, Hex(0xffffff));
    clip({{0, 128}, {0, 96}, {40, 88}, {80, 100}, {128, 86}, {128, 128}}, Hex(0x4caf50));
    clip({{0, 128}, {0, 108}, {60, 100}, {128, 112}, {128, 128}}, Hex(0x2f8a3a));
    c.Ring(m, inner, 3 * s, Hex(0xffffff));
    return c;
}

// The options cog in three layers drawn on top of each other and turned at different speeds.
Canvas CogBack() {
    Canvas c(128, 128);
    DrawBadge(c, kMid, 54, Hex(0xc08cff), Hex(0x6a3ac8));
    for (int i = 0; i < 16; ++i) {  // a ring of notches, so the turning shows
        float a = 2 * kPi * i / 16;
        c.Circle({64 + std::cos(a) * 45, 64 + std::sin(a) * 45}, i % 2 ? 2.0f : 3.2f, Hex(0xffffff, 0.55f));
    }
    return c;
}

Canvas CogMiddle() {
    Canvas c(128, 128);
    DrawGear(c, {65, 66}, 36, 28, 14, 10, Hex(0x000000, 0.4f));
    DrawGear(c, kMid, 36, 28, 14, 10, Hex(0xf4f4ff));
    c.Ring(kMid, 22, 2, Hex(0xb8b0d8));
    return c;
}

Canvas CogCentre() {
    Canvas c(128, 128);
    DrawGear(c, kMid, 15, 11, 4, 6, Hex(0xffc83a));
    c.Circle(kMid, 4, Hex(0x6a3ac8));
    return c;
}

Canvas HighlightRing() {
    Canvas c(128, 128);
    c.Shape(0, 0, 128, 128, [&](Vec q) { return SdRing(q, kMid, 56, 7); },
            [&](Vec q) {
                float d = std::fabs(std::sqrt((q.x - 64) * (q.x - 64) + (q.y - 64) * (q.y - 64)) - 56) / 7;
                return Mix(Hex(0xffffff), Hex(0xffd23a, 0.4f), d);
            });
    return c;
}

Canvas Life() {
    Canvas c(128, 128);
    DrawSymbol(c, Symbol::Heart, {64, 68}, 118, Hex(0x141022));
    DrawSymbol(c, Symbol::Heart, {64, 66}, 104, Hex(0xff4a5a));
    c.Circle({40, 42}, 10, Hex(0xffffff, 0.7f));
    return c;
}

}  // namespace

Sheet MakeIcons(const TrueType& sans) {
    Sheet s("common/icons.png", 128, 128, 16, 4);
    s.Put(0, BadgeIcon(Symbol::Pause, Hex(0xf0f0ff), Hex(0x9aa0c0)));
    s.Put(1, BadgeIcon(Symbol::Cross, Hex(0xff7a6a), Hex(0xc02830)));
    s.Put(2, BadgeIcon(Symbol::Home, Hex(0x7ad8ff), Hex(0x2a78c8)));
    s.Put(3, BadgeIcon(Symbol::Play, Hex(0x8aef7a), Hex(0x2a9a3a)));
    s.Put(4, BadgeIcon(Symbol::Speaker, Hex(0x7ad8ff), Hex(0x2a78c8)));
    s.Put(5, BadgeIcon(Symbol::Note, Hex(0x7ad8ff), Hex(0x2a78c8)));
    s.Put(6, HighlightRing());
    s.Put(7, BadgeIcon(Symbol::Star, Hex(0xffe070), Hex(0xe09010)));
    s.Put(8, Life());
    s.Put(9, ToolLogo(sans));
    s.Put(10, MakerLogo());
    s.Put(11, BadgeIcon(Symbol::ArrowLeft, Hex(0x7ad8ff), Hex(0x2a78c8)));
    s.Put(12, CogMiddle());
    s.Put(13, CogBack());
    s.Put(14, CogCentre());
    s.Put(15, BadgeIcon(Symbol::Trophy, Hex(0xffe070), Hex(0xe09010)));
    return s;
}

}  // namespace assetgen
