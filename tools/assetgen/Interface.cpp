// Framework interface sheets: round buttons, the option-row icons with the drifting backdrop tile,
// the score board and the rings.
#include <cmath>

#include "Assets.h"
#include "Symbols.h"

namespace assetgen {

namespace {

constexpr float kPi = 3.14159265f;

void Letter(Canvas& c, const TrueType& sans, const char* text, float em, Vec centre, Col col) {
    Mask m = sans.Word(text, sans.ScaleForEm(em));
    DrawMask(c, m, centre.x - (m.x0 + m.w * 0.5f), centre.y - (m.y0 + m.h * 0.5f), col);
}

// A small analogue stick seen from above with up and down arrows: the stick inversion options.
void StickIcon(Canvas& c, const TrueType& sans, const char* side) {
    Col w = Hex(0xffffff);
    c.Ring({28, 36}, 15, 2.2f, w);
    c.Circle({28, 36}, 9, w);
    Letter(c, sans, side, 13, {28, 36}, Hex(0x303048));
    DrawSymbol(c, Symbol::ArrowUp, {54, 22}, 18, w);
    DrawSymbol(c, Symbol::ArrowDown, {54, 48}, 18, w);
}

}  // namespace

Sheet MakeButtons() {
    Sheet s("common/Buttons.png", 64, 64, 16, 4);
    const Symbol symbols[16] = {Symbol::Play,      Symbol::Pause,     Symbol::ArrowUp,  Symbol::ArrowRight,
                                Symbol::ArrowDown, Symbol::ArrowLeft, Symbol::Plus,     Symbol::Minus,
                                Symbol::Cross,     Symbol::Check,     Symbol::Home,     Symbol::Star,
                                Symbol::Speaker,   Symbol::Note,      Symbol::Menu,     Symbol::Trophy};
    for (int i = 0; i < 16; ++i) {
        Canvas c(64, 64);
        DrawBadge(c, {32, 31}, 28, Hex(0x6cc4ff), Hex(0x2a64c8));
        DrawSymbolShadowed(c, symbols[i], {32, 31}, 30, Hex(0xffffff));
        s.Put(i, c);
    }
    return s;
}

Sheet MakeOptionIcons(const TrueType& sans) {
    Sheet s("common/options.png", 68, 68, 49, 7);
    Col w = Hex(0xffffff);
    const Symbol simple[4] = {Symbol::ArrowLeft, Symbol::Speaker, Symbol::Note, Symbol::Fullscreen};
    for (int i = 0; i < 4; ++i) {
        Canvas c(68, 68);
        DrawSymbolShadowed(c, simple[i], {34, 34}, 44, w);
        s.Put(i, c);
    }
    for (int i = 0; i < 2; ++i) {
        Canvas c(68, 68);
        StickIcon(c, sans, i ? "R" : "L");
        s.Put(4 + i, c);
    }
    Canvas gauge(68, 68);
    DrawSymbolShadowed(gauge, Symbol::Gauge, {34, 30}, 48, w);
    s.Put(47, gauge);
    // The backdrop tile, repeated every 64 units: a rounded diamond with a dot, kept inside the
    // 64-pixel repeat so neighbouring tiles do not overlap.
    Canvas tile(68, 68);
    Vec m{34, 34};
    tile.Shape(0, 0, 68, 68,
               [&](Vec q) { return std::fabs(std::fabs(q.x - m.x) + std::fabs(q.y - m.y) - 20) - 2.5f; },
               [&](Vec) { return w; });
    tile.Circle(m, 4, w);
    for (Vec d : {Vec{-32, 0}, Vec{32, 0}, Vec{0, -32}, Vec{0, 32}}) tile.Circle({m.x + d.x, m.y + d.y}, 1.5f, w);
    s.Put(48, tile);
    return s;
}

// The board is drawn as it is for the local table and mirrored for the online one, and both tables
// write their rows into the same part of the picture: the local one a score every 28 units, the
// online one a name and a score every 38. Bars could fit only one of them, so the rows of both sit
// in one even well, which reaches down past the online table's fifth score and stays inside the
// frame.
Sheet MakeScoreboard() {
    Sheet s("common/scoreboard.png", 256, 256, 1, 1);
    Canvas& c = s.Pixels();
    Vec m{128, 128};
    c.Box({128, 130}, {125, 125}, 24, Hex(0x000000, 0.35f));
    c.Box(m, {125, 125}, 24, Hex(0x2b1d0e));
    c.Shape(0, 0, 256, 256, [&](Vec q) { return SdBox(q, m, {121, 121}, 20); },
            [&](Vec q) { return Mix(Hex(0x3a4f8a, 0.92f), Hex(0x1c2448, 0.92f), q.y / 256); });
    c.Shape(0, 0, 256, 256, [&](Vec q) { return std::fabs(SdBox(q, m, {117, 117}, 16)) - 1.5f; },
            [&](Vec) { return Hex(0xf2c12e); });
    // Header tab behind the title.
    c.Box({64, 32}, {52, 15}, 10, Hex(0xf2c12e, 0.9f));
    c.Box({64, 32}, {49, 12}, 8, Hex(0x8a5a10, 0.85f));
    // The well of the rows (image y 50 .. 240), darker at its top as if sunk into the board.
    const Vec wellMid{70, 145}, wellHalf{56, 95};
    c.Shape(0, 0, 256, 256, [&](Vec q) { return SdBox(q, wellMid, wellHalf, 10); },
            [&](Vec q) {
                float depth = std::clamp((q.y - (wellMid.y - wellHalf.y)) / 24, 0.0f, 1.0f);
                return Mix(Hex(0x0a0f28, 0.5f), Hex(0x0a0f28, 0.25f), depth);
            });
    c.Shape(0, 0, 256, 256, [&](Vec q) { return std::fabs(SdBox(q, wellMid, wellHalf, 10)) - 0.75f; },
            [&](Vec q) { return Hex(0xffffff, q.y > wellMid.y ? 0.18f : 0.06f); });
    // A trophy on the free right-hand side.
    c.Circle({190, 128}, 44, Hex(0xfff0a0, 0.12f));
    DrawSymbol(c, Symbol::Trophy, {192, 132}, 70, Hex(0x6a4200));
    DrawSymbol(c, Symbol::Trophy, {190, 128}, 70, Hex(0xffc83a));
    c.Polygon(StarPoints({190, 116}, 10, 4.5f, 5, 0), Hex(0xfff6c0));
    return s;
}

Sheet MakeRings() {
    Sheet s("common/circle.png", 256, 256, 4, 2);
    Vec m{128, 128};
    Col w = Hex(0xffffff);
    // 0: a dashed ring of twelve segments.
    Canvas dashes(256, 256);
    dashes.Shape(0, 0, 256, 256,
                 [&](Vec q) {
                     float a = std::atan2(q.y - m.y, q.x - m.x) / (2 * kPi) * 12;
                     float f = std::fabs(a - std::floor(a) - 0.5f);
                     float r = std::sqrt((q.x - m.x) * (q.x - m.x) + (q.y - m.y) * (q.y - m.y));
                     return std::max(SdRing(q, m, 112, 9), (f - 0.36f) * 2 * kPi * r / 12);
                 },
                 [&](Vec) { return w; });
    s.Put(0, dashes);
    // 1: a thin ring with a necklace of dots, every third dot bigger.
    Canvas dots(256, 256);
    dots.Ring(m, 100, 2.5f, w);
    for (int i = 0; i < 24; ++i) {
        float a = 2 * kPi * i / 24;
        dots.Circle({m.x + std::cos(a) * 116, m.y + std::sin(a) * 116}, i % 3 ? 3.5f : 6.5f, w);
    }
    s.Put(1, dots);
    // 2: three thick arcs with round ends.
    Canvas arcs(256, 256);
    for (int i = 0; i < 3; ++i) {
        float a0 = 2 * kPi * i / 3;
        arcs.Shape(0, 0, 256, 256,
                   [&](Vec q) {
                       float best = 1e9f;
                       for (int k = 0; k <= 40; ++k) {  // capsule chain along the arc
                           float a = a0 + 1.3f * k / 40;
                           float dx = q.x - (m.x + std::cos(a) * 104), dy = q.y - (m.y + std::sin(a) * 104);
                           best = std::min(best, dx * dx + dy * dy);
                       }
                       return std::sqrt(best) - 11;
                   },
                   [&](Vec) { return Hex(0xffffff, 0.9f); });
    }
    s.Put(2, arcs);
    // 3: a soft glowing ring with a thin bright core.
    Canvas glow(256, 256);
    glow.Shape(0, 0, 256, 256, [&](Vec q) { return SdRing(q, m, 110, 14); },
               [&](Vec q) {
                   float d = std::fabs(std::sqrt((q.x - m.x) * (q.x - m.x) + (q.y - m.y) * (q.y - m.y)) - 110) / 14;
                   return Hex(0xffffff, std::max(0.0f, 1 - d) * 0.8f);
               });
    glow.Ring(m, 110, 1.5f, w);
    glow.Ring(m, 90, 1.0f, Hex(0xffffff, 0.6f));
    s.Put(3, glow);
    return s;
}

}  // namespace assetgen
