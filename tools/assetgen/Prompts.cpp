// Pictures of the controls that texts ask the player to press: joystick buttons (frames 96 ..
// 110) and keyboard keys (frames 112 .. 124), for the prompt letters J K L I U O Q E F W S A D.
#include "Fonts.h"

#include <string>

namespace assetgen {

namespace {

const Col kRim = Hex(0x10101c);
const Col kGrey = Hex(0x8a90a0);
const Col kLight = Hex(0xe8e8f0);

void Label(Canvas& c, const TrueType& sans, const std::string& text, float em, Vec centre, Col col) {
    Mask m = sans.Word(text, sans.ScaleForEm(em));
    if (m.w == 0) return;
    float ox = centre.x - (m.x0 + m.w * 0.5f);
    float base = centre.y - (m.y0 + m.h * 0.5f);
    DrawMask(c, m, ox, base, col);
}

// Four face buttons in a diamond; `lit` (0 bottom, 1 right, 2 left, 3 top, -1 none) is shown big
// and coloured with its number.
Canvas FaceButtons(const TrueType& sans, int lit) {
    Canvas c(64, 64);
    const Vec pos[4] = {{32, 45}, {45, 32}, {19, 32}, {32, 19}};
    const Col colours[4] = {Hex(0x3ccf5a), Hex(0xf0483c), Hex(0x3c8cf0), Hex(0xf5c81e)};
    for (int i = 0; i < 4; ++i) {
        if (i == lit) continue;
        c.Circle(pos[i], 7.5f, kRim);
        c.Circle(pos[i], 6.0f, lit < 0 ? Shade(colours[i], 0.75f) : kGrey);
    }
    if (lit >= 0) {
        c.Circle(pos[lit], 11.5f, kRim);
        c.Circle(pos[lit], 10.0f, colours[lit]);
        c.Circle({pos[lit].x - 3, pos[lit].y - 3}, 4.0f, WithAlpha(Hex(0xffffff), 0.35f));
        Label(c, sans, std::to_string(lit + 1), 15, pos[lit], Hex(0xffffff));
    }
    return c;
}

// The top of a gamepad with its two shoulder buttons; `lit` 0 left, 1 right, -1 none.
Canvas Shoulders(const TrueType& sans, int lit) {
    Canvas c(64, 64);
    const Col hot = Hex(0xff9a2e);
    for (int side = 0; side < 2; ++side) {
        Vec centre{side ? 46.0f : 18.0f, 24};
        c.Box(centre, {12, 6}, 5, kRim);
        c.Box(centre, {10.5f, 4.5f}, 4, side == lit ? hot : kGrey);
    }
    c.Box({32, 40}, {27, 12}, 10, kRim);
    c.Box({32, 40}, {25.5f, 10.5f}, 9, Hex(0x4a5060));
    if (lit >= 0) Label(c, sans, lit ? "R" : "L", 15, {lit ? 44.0f : 20.0f, 40}, hot);
    return c;
}

// A small pill-shaped menu button with a symbol: 0 back (arrow), 1 start (three bars).
Canvas PillButton(int symbol) {
    Canvas c(64, 64);
    c.Box({32, 32}, {20, 11}, 11, kRim);
    c.Box({32, 32}, {18.5f, 9.5f}, 9.5f, kLight);
    Col ink = Hex(0x202030);
    if (symbol == 0) {
        c.Polygon({{22, 32}, {31, 26}, {31, 38}}, ink);
        c.Box({36, 32}, {6, 2.2f}, 1, ink);
    } else {
        for (int i = -1; i <= 1; ++i) c.Box({32, 32.0f + 5 * i}, {8, 1.4f}, 1, ink);
    }
    return c;
}

// A direction pad; `lit` 0 up, 1 down, 2 left, 3 right, -1 none.
Canvas DirectionPad(int lit) {
    Canvas c(64, 64);
    const Vec arm[4] = {{32, 18}, {32, 46}, {18, 32}, {46, 32}};
    c.Box({32, 32}, {23, 9}, 3, kRim);
    c.Box({32, 32}, {9, 23}, 3, kRim);
    c.Box({32, 32}, {21.5f, 7.5f}, 2, Hex(0x4a5060));
    c.Box({32, 32}, {7.5f, 21.5f}, 2, Hex(0x4a5060));
    for (int i = 0; i < 4; ++i) {
        Vec a = arm[i];
        if (i == lit) c.Box(a, {7.5f, 7.5f}, 2, Hex(0xf5c81e));
        float dx = (i == 2) ? -1.0f : (i == 3) ? 1.0f : 0.0f, dy = (i == 0) ? -1.0f : (i == 1) ? 1.0f : 0.0f;
        Vec tip{a.x + dx * 5, a.y + dy * 5};
        Vec s1{a.x - dy * 4 - dx * 1, a.y - dx * 4 - dy * 1}, s2{a.x + dy * 4 - dx * 1, a.y + dx * 4 - dy * 1};
        c.Polygon({tip, s1, s2}, i == lit ? Hex(0x202030) : Hex(0xb0b6c4));
    }
    return c;
}

// A keyboard key cap with a letter.
Canvas KeyCap(const TrueType& sans, char letter) {
    Canvas c(64, 64);
    c.Box({32, 33}, {21, 20}, 6, kRim);
    c.Box({32, 34}, {19.5f, 18.5f}, 5, Hex(0x8c8c9c));
    c.Box({32, 31}, {17, 15.5f}, 4, kLight);
    c.Box({32, 26}, {14, 6}, 4, WithAlpha(Hex(0xffffff), 0.6f));
    Label(c, sans, std::string(1, letter), 22, {32, 31}, Hex(0x202030));
    return c;
}

}  // namespace

void DrawPrompts(Sheet& font, const TrueType& sans) {
    const std::string letters = "JKLIUOQEFWSAD";
    for (int i = 0; i < 4; ++i) font.Put(96 + i, FaceButtons(sans, i));
    font.Put(100, Shoulders(sans, 0));
    font.Put(101, Shoulders(sans, 1));
    font.Put(102, PillButton(0));
    font.Put(103, PillButton(1));
    font.Put(104, DirectionPad(-1));
    for (int i = 0; i < 4; ++i) font.Put(105 + i, DirectionPad(i));  // W S A D
    font.Put(109, FaceButtons(sans, -1));
    font.Put(110, Shoulders(sans, -1));
    for (size_t i = 0; i < letters.size(); ++i) font.Put(112 + int(i), KeyCap(sans, letters[i]));
}

}  // namespace assetgen
