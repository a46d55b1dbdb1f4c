// Text in the game's font sheet, laid out glyph by glyph into the draw list, and the padding of
// numbers into fixed-width fields.
#include <algorithm>
#include <cmath>

#include "kit/Controls.h"
#include "kit/Draw.h"
#include "kit/Ports.h"

namespace yorv {

namespace {

constexpr float kD2R = 0.017453292f;
constexpr int kPromptCode = 172;   // followed by a letter: a control prompt
constexpr int kPromptAdvance = 56;
constexpr int kUnknownAdvance = 28;
constexpr float kClipMargin = 128;

float SinDeg(float degrees) { return std::sin(degrees * kD2R); }
float CosDeg(float degrees) { return std::cos(degrees * kD2R); }

int Advance(int code) { return code >= 32 && code <= 141 ? YORV_FontKern[code - 32] : kUnknownAdvance; }

// The text with a space in front, read without building the longer string.
class PaddedText {
public:
    explicit PaddedText(const rt::String& text) : text_(text) {}
    int Length() const { return text_.Length() + 1; }
    int operator[](int i) const { return i == 0 ? ' ' : i <= text_.Length() ? text_[i - 1] : 0; }

private:
    const rt::String& text_;
};

// The glyph of a control prompt letter for the control kind last used.
int PromptFrame(int letter) {
    struct Prompt {
        char letter;
        int normal, blink;
    };
    static constexpr Prompt kPrompts[] = {{'J', 96, 109},  {'K', 97, 109},  {'L', 98, 109},  {'I', 99, 109},
                                          {'U', 100, 110}, {'O', 101, 110}, {'Q', 102, 0},   {'E', 103, 0},
                                          {'F', 104, 0},   {'W', 105, 104}, {'S', 106, 104}, {'A', 107, 104},
                                          {'D', 108, 104}};
    int normal = letter, blink = 0;
    for (const Prompt& prompt : kPrompts) {
        if (prompt.letter == letter) {
            normal = prompt.normal;
            blink = prompt.blink;
        }
    }
    if (controls.keyPadMouse == 1 && blink != 0 && Millisecs() % 500 <= 199) return blink;
    if (controls.keyPadMouse == 0) return normal + 16;
    return normal;
}

// Width of a single line: every character but the last, the leading space included.
int MeasuredWidth(const PaddedText& s, float sizeX) {
    int width = 0;
    for (int i = 0; i < s.Length() - 1; ++i) {
        int code = s[i];
        int advance = 0;
        if (code >= 32 && code <= 141) {
            advance = YORV_FontKern[code - 32];
        } else if (code == kPromptCode) {
            advance = 30;
            ++i;
        }
        width = static_cast<int>(static_cast<float>(width) + static_cast<float>(advance) * sizeX);
    }
    return width;
}

bool OnScreen(float x, float y) {
    return x > -kClipMargin && x < static_cast<float>(view.jscrw) + kClipMargin && y > -kClipMargin &&
           y < static_cast<float>(view.jscrh) + kClipMargin;
}

}  // namespace

int Text(float x, float y, const rt::String& text, int alignX, int alignY, float wavePhase, float waveAmplitude) {
    if (drawList.font == 0) return 0;
    if (alignX == kNotGiven) alignX = 0;
    if (alignY == kNotGiven) alignY = 0;
    if (wavePhase == kNotGiven) wavePhase = 0;
    if (waveAmplitude == kNotGiven) waveAmplitude = 0;

    PaddedText s(text);
    float sx = drawList.style[kStyleSizeX], sy = drawList.style[kStyleSizeY];
    float rot = static_cast<float>(static_cast<int>(drawList.style[kStyleRotation]));
    float width = static_cast<float>(MeasuredWidth(s, sx));
    // Glyphs are drawn centred on the pen: right-aligned text also moves in by half its last glyph,
    // so that it ends at x.
    if (alignX == 2) width += 0.5f * static_cast<float>(Advance(s[s.Length() - 1])) * sx;

    float startX = x + 0.5f * static_cast<float>(alignX) * width * SinDeg(-90 - rot);
    float startY = y - 0.5f * static_cast<float>(alignX) * width * CosDeg(-90 - rot);
    float lineShift = static_cast<float>(alignY - 1) * 0.5f;
    float x0 = startX + lineShift * 44 * sx * SinDeg(-rot);
    float y0 = startY - lineShift * 44 * sy * CosDeg(-rot);

    // The pen's direction is the same for every glyph.
    float stepX = SinDeg(90 - rot), stepY = CosDeg(90 - rot);
    float penX = x0, penY = y0;
    int lines = 0;
    int i = 0;
    while (i < s.Length()) {
        int code = s[i];
        if (code == 0) {
            ++i;
            continue;
        }
        float advance = static_cast<float>(Advance(code));
        int frame = code - 32;
        if (code == kPromptCode) {
            ++i;
            frame = PromptFrame(s[i]);
            advance = kPromptAdvance;
        }
        if (s[i] == '\\' && s[i + 1] == 'n') {
            ++lines;
            i += 2;
            float g = static_cast<float>(lines);
            penX = x0 + SinDeg(180 - rot) * advance * sy * g + stepX * (advance + 16) * sx;
            penY = y0 - CosDeg(180 - rot) * (advance + 16) * sy * g;
            continue;
        }
        ++i;
        if (frame >= 1 && frame <= 127 && OnScreen(penX, penY)) {
            float drawY = waveAmplitude > 0 ? penY + waveAmplitude * SinDeg(penX * 0.5f + wavePhase) : penY;
            DrawImg(drawList.font, penX, drawY, frame);
        }
        penX += advance * sx * stepX;
        penY -= (advance - 7) * sx * stepY;
    }
    return static_cast<int>(penX);
}

rt::String rstr(const rt::String& text, int width, const rt::String& pad) {
    rt::String field;
    for (int i = 0; i < 24; ++i) field += pad;
    field += text;
    int keep = std::min(width, field.Length());
    return field.Slice(field.Length() - keep);
}

}  // namespace yorv
