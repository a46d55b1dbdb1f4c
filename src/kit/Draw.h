// The game's drawing helpers: the virtual screen and camera, the draw state, the recorded draw
// list that the screens fill during an update and every render replays, the image slots' frame
// grids and the text layout. The pictures themselves belong to the draw sink (kit/Ports.h).
#pragma once

#include <array>
#include <cstddef>
#include <type_traits>

#include "kit/FontKern.h"
#include "runtime/String.h"

namespace yorv {

// Marks an argument the caller left out.
inline constexpr int kNotGiven = -3717;
// As the second size factor: the same as the first.
inline constexpr float kSameSize = -37171;
// As the alpha of SetCol: keep the current alpha.
inline constexpr float kKeepAlpha = -100;

// The virtual screen, whose longer side is always targetSize units, and the camera. Written by
// every render (the screen follows the window, the camera eases towards its aim) and by play,
// which aims the camera.
struct View {
    int targetSize = 800;        // YORV_TargetSize
    float scale = 0;             // YORV_Scale: device pixels per unit
    int jscrw = 800, jscrh = 600;  // virtual screen size in units
    int realW = 0, realH = 0;    // RealW, RealH: the window in device pixels
    int wRealW = 0, wRealH = 0;  // WRealW, WRealH
    int orientation = 0;         // YORV_Orientation: 1 when the virtual screen is taller than wide
    float scrx = 0, scry = 0;    // camera position
    float aimx = 0, aimy = 0;    // where the camera eases to
    float scrollSpeedX = 8, scrollSpeedY = 8;  // YORV_ScrollSpeedX/Y: easing divisors
    float scrollX = 0, scrollY = 0;            // YORV_ScrollX/Y: the last render's easing step
};
inline View view;

// Draw state: elements of the drawing list's style (YORV_DrawStyle).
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

enum RecordKind { kKindImage = 1, kKindRect = 2, kKindTriangle = 4, kKindLine = 5, kKindSkew = 101 };

// One record of the draw list: 20 numbers, the first nine a copy of the draw state.
struct DrawRecord {
    float alpha, red, green, blue;
    float sizeX, sizeY, rotation;
    float skewX, skewY;
    float kind;  // a RecordKind
    float slot;  // an image's slot
    float x, y;  // an image's or rectangle's position, or the first point
    union {
        float frame;  // an image's frame
        float width;  // a rectangle's width
        float x2;     // a line's or triangle's second point
    };
    union {
        float height;
        float y2;
    };
    float x3, y3;  // a triangle's third point
    float unused[3];
};
inline constexpr int kRecordFloats = 20;
static_assert(sizeof(DrawRecord) == kRecordFloats * sizeof(float));
static_assert(std::is_trivially_copyable_v<DrawRecord> && std::is_standard_layout_v<DrawRecord>);
static_assert(offsetof(DrawRecord, skewY) == kStyleSkewY * sizeof(float));
static_assert(offsetof(DrawRecord, kind) == 9 * sizeof(float));
static_assert(offsetof(DrawRecord, x) == 11 * sizeof(float));
static_assert(offsetof(DrawRecord, frame) == 13 * sizeof(float));
static_assert(offsetof(DrawRecord, y2) == 14 * sizeof(float));
static_assert(offsetof(DrawRecord, y3) == 16 * sizeof(float));

inline constexpr int kDrawListRecords = 7500;
inline constexpr int kLastRecordIndex = 5000;  // recording stops once sprtup exceeds this
inline constexpr int kMaxReplayed = 4999;
// Image slots; 1-99 can be drawn, slots above 69 come from the shared "common/" folder.
inline constexpr int kImageSlots = 150;

// The draw state, the list recorded during an update and the one the renders replay, and the
// frame grids of the image slots. Written by the drawing helpers, published by Buffer at the end
// of each update, replayed by each render; the loading screen fills the image slots.
struct DrawList {
    std::array<float, 50> style{};                        // YORV_DrawStyle, by DrawStyleIndex
    std::array<DrawRecord, kDrawListRecords> records{};   // YORV_Draw
    std::array<DrawRecord, kDrawListRecords> published{}; // YORV_Buffer
    int sprtup = 0;                                       // Sprtup: records recorded
    int bufferup = 0;                                     // Bufferup: records published
    std::array<float, kImageSlots> imgW{}, imgH{};        // YORV_ImgW, YORV_ImgH: frame size
    std::array<int, kImageSlots> imgD{};                  // YORV_ImgD: frame count
    int font = 0;                                         // YORV_Font: slot of the font sheet, 0 = none
};
inline DrawList drawList;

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

// Loading through the draw sink.
void LoadImg(int slot, const rt::String& name, int frameWidth, int frameHeight, int frames);
void LoadFont(int slot, const rt::String& name);
// Empties a slot whose picture is not drawn again, releasing its memory.
void FreeImg(int slot);

// Text right-aligned in a field of the given width, filled with pad.
rt::String rstr(const rt::String& text, int width, const rt::String& pad);

// Housekeeping step: the current clear colour moves 1/16 of the way to its target.
void EaseClearColour();
// End of the update: the diagnostics line, then the draw list is published.
void Buffer();
// One render of a window of width x height device pixels: fits the virtual screen, hands the
// published list to the draw sink (cleared to black while paused) and eases the camera.
void RenderWorld(int width, int height, bool paused);
// A render's effect on the game's state without drawing: what a replay does for each render the
// run recorded, so the camera moves as it moved when the run was played.
void SimulateRender(int width, int height);
// Draws the published list into a window of this size, the virtual screen fitted whole, and
// changes nothing the game reads: the picture of a replay, whose state follows the recording.
void DrawPublished(int width, int height, bool paused);

}  // namespace yorv
