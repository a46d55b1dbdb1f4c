// Font sheets rasterised from the system's DejaVu fonts.
#include "Fonts.h"

#include "kit/FontKern.h"


namespace assetgen {

int Advance(int code) { return yorv::YORV_FontKern[static_cast<size_t>(code - 32)]; }

namespace {

// Glyph size in the text font: an em of 36 pixels, condensed to 88 %, gives capitals about 26
// pixels tall and letters about 20 wide, which suits a line pitch of 38 and an advance of 22.
constexpr float kEm = 36.0f;
constexpr float kCondense = 0.88f;
constexpr int kBaseline = 45;  // frame row of the baseline: capitals centred on the frame centre

// Draws one outlined glyph so that it fills the cell the layout gives it: the pen sits at the
// frame centre, the cell starts 11 units left of the pen and is `advance` units wide.
Canvas TextGlyph(const TrueType& sans, int code) {
    Canvas c(64, 64);
    float scale = sans.ScaleForEm(kEm);
    Mask g = sans.Glyph(code, scale, kCondense);
    if (g.w == 0) return c;
    int adv = Advance(code);
    float room = float(adv - 2);
    if (g.w > room) g = sans.Glyph(code, scale, kCondense * room / g.w);
    float cellCentre = 32.0f - 11.0f + adv * 0.5f;
    float ox = cellCentre - (g.x0 + g.w * 0.5f);
    Mask rim = Dilated(g, 1.6f);
    DrawMask(c, rim, ox, kBaseline, Hex(0x10101c, 0.85f));
    DrawMask(c, g, ox, kBaseline, Hex(0xffffff));
    return c;
}

}  // namespace

Sheet MakeTextFont(const TrueType& sans) {
    Sheet s("common/bandwidth.png", 64, 64, 128, 16);
    for (int code = 33; code <= 126; ++code) s.Put(code - 32, TextGlyph(sans, code));
    DrawPrompts(s, sans);
    return s;
}

Sheet MakeDefaultFont(const TrueType& mono) {
    const int fw = 18, fh = 24;
    Sheet s("vexo_font.png", fw, fh, 96, 96);
    float scale = mono.ScaleForEm(20.0f);
    for (int code = 33; code < 127; ++code) {
        Canvas c(fw, fh);
        Mask g = mono.Glyph(code, scale);
        float ox = fw * 0.5f - (g.x0 + g.w * 0.5f);
        DrawMask(c, g, ox, 18, Hex(0xffffff));
        // Keep the one-pixel border on both sides empty: the loader skips it.
        for (int y = 0; y < fh; ++y) {
            c.Set(0, y, Col{});
            c.Set(fw - 1, y, Col{});
        }
        s.Put(code - 32, c);
    }
    return s;
}

}  // namespace assetgen
