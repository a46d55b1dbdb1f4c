// The game's drawing helpers: the virtual screen, the draw state, the recorded draw list that the
// screens fill during an update and the render replays, the image slots and the text layout.
#pragma once

#include <array>
#include <memory>

#include "kit/FontKern.h"
#include "runtime/String.h"

namespace graphics {
class Image;
}

namespace yorv {

// Marks an argument the caller left out.
inline constexpr int kNotGiven = -3717;
// As the second size factor: the same as the first.
inline constexpr float kSameSize = -37171;
// As the alpha of SetCol: keep the current alpha.
inline constexpr float kKeepAlpha = -100;

// Virtual screen: the longer window side is always YORV_TargetSize units.
extern int YORV_TargetSize;
extern float YORV_Scale;  // device pixels per unit, recomputed every render
extern int jscrw, jscrh;  // virtual screen size in units
extern int RealW, RealH, WRealW, WRealH;
extern int YORV_Orientation;  // 1 when the virtual screen is taller than wide
extern float scrx, scry;      // camera position, eased every render towards aimx, aimy
extern float aimx, aimy;
extern float YORV_ScrollSpeedX, YORV_ScrollSpeedY;  // easing divisors
extern float YORV_ScrollX, YORV_ScrollY;            // last render's easing step

// Draw state: elements of YORV_DrawStyle.
enum DrawStyleIndex {
    kStyleAlpha = 0,
    kStyleRed = 1,
    kStyleGreen = 2,
    kStyleBlue = 3,
    kStyleSizeX = 4,
    kStyleSizeY = 5,
    kStyleRotation = 6,
    kStyleSkewX = 7,
    kStyleSkewY = 8,
    kStyleClearRed = 11,  // current clear colour, eased towards the target
    kStyleClearGreen = 12,
    kStyleClearBlue = 13,
    kStyleClearAlpha = 14,
    kStyleTargetRed = 15,
    kStyleTargetGreen = 16,
    kStyleTargetBlue = 17,
};
extern std::array<float, 50> YORV_DrawStyle;

// Draw list: records of 20 floats; elements 0-8 copy the draw state, 9 is the kind.
inline constexpr int kRecordFloats = 20;
inline constexpr int kDrawListFloats = 150000;
inline constexpr int kLastRecordIndex = 5000;  // recording stops once Sprtup exceeds this
inline constexpr int kMaxReplayed = 4999;
enum RecordField { kRecordKind = 9, kRecordSlot = 10, kRecordX = 11, kRecordY = 12 };
enum RecordKind { kKindImage = 1, kKindRect = 2, kKindTriangle = 4, kKindLine = 5, kKindSkew = 101 };
extern std::array<float, kDrawListFloats> YORV_Draw;    // recorded during the update
extern std::array<float, kDrawListFloats> YORV_Buffer;  // replayed by every render
extern int Sprtup, Bufferup;

// Image slots; 1-99 can be drawn, slots above 69 come from the shared "common/" folder.
inline constexpr int kImageSlots = 150;
extern std::array<std::shared_ptr<graphics::Image>, kImageSlots> YORV_Img;
extern std::array<float, kImageSlots> YORV_ImgW, YORV_ImgH;
extern std::array<int, kImageSlots> YORV_ImgD;  // frame counts

extern int YORV_Font;  // image slot of the font sheet, 0 = none

// Draw state.
void ResetDraw();
void SetCol(float r, float g, float b, float a = kNotGiven);
void Alpha(float a);
void Ink(int n, float brightness = kNotGiven);
void InkRot(float hue, float saturation = kNotGiven, float brightness = kNotGiven);
void SetCLSCol(int r, int g, int b, float a = kNotGiven);
void BGRot(float hue, float saturation = kNotGiven, float brightness = kNotGiven);
void SetSize(float x, float y = kSameSize);
void SetRot(float angle);
void SetSkew(float x, float y = kNotGiven);

// Recording.
void DrawImg(int slot, float x, float y, int frame = 0);
void Rect(float x, float y, float w, float h, float hx = kNotGiven, float hy = kNotGiven);
void Triangle(float x1, float y1, float x2, float y2, float x3, float y3);
void Line(float x1, float y1, float x2, float y2);
// Returns the pen's x after the last character.
int Text(float x, float y, const rt::String& text, int alignX = kNotGiven, int alignY = kNotGiven,
         float wavePhase = kNotGiven, float waveAmplitude = kNotGiven);

// Loading.
void LoadImg(int slot, const rt::String& name, int frameWidth, int frameHeight, int frames);
void LoadFont(int slot, const rt::String& name);

// Text right-aligned in a field of the given width, filled with pad.
rt::String rstr(const rt::String& text, int width, const rt::String& pad);

// Housekeeping step: the current clear colour moves 1/16 of the way to its target.
void EaseClearColour();
// End of the update: particles, the diagnostics line, then the draw list is published.
void Buffer();
// Replays the published draw list; called once per rendered frame.
void RenderWorld();

}  // namespace yorv
