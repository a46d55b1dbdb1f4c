/*
 * Records drawing into drawList during an update and hands it to the draw sink at render time. The
 * style array holds the current draw state, and NewRecord copies its first nine values into each
 * record, so state setters affect only later draws. Buffer copies the records into published and
 * restarts recording. RenderWorld, SimulateRender and DrawPublished read published, and the first
 * two also update view (virtual-screen size, camera easing) and the render stats. Loading keeps
 * per-slot frame counts in imgD, which DrawImg uses to wrap frames.
 */
#include "kit/Draw.h"

#include <algorithm>
#include <cmath>

#include "kit/Ports.h"
#include "kit/State.h"

namespace yorv {

namespace {

constexpr float kD2R = 0.017453292f;
// Replaces the kNotGiven sentinel with the caller's default.
float Given(float value, float fallback) { return value == kNotGiven ? fallback : value; }

// The next free record with the draw state and kind filled in, or null once the list is full.
DrawRecord* NewRecord(int kind) {
    // Records are made while sprtup is at most 5000, so up to 5001 per update; later draws are
    // dropped.
    if (drawList.sprtup > kLastRecordIndex) return nullptr;
    const std::array<float, 50>& style = drawList.style;
    DrawRecord& record = drawList.records[static_cast<size_t>(drawList.sprtup)];
    // Zeroes the record so fields left over from an earlier update do not carry over.
    record = DrawRecord{};
    record.alpha = style[kStyleAlpha];
    record.red = style[kStyleRed];
    record.green = style[kStyleGreen];
    record.blue = style[kStyleBlue];
    record.sizeX = style[kStyleSizeX];
    record.sizeY = style[kStyleSizeY];
    record.rotation = style[kStyleRotation];
    record.skewX = style[kStyleSkewX];
    record.skewY = style[kStyleSkewY];
    record.kind = static_cast<float>(kind);
    ++drawList.sprtup;
    return &record;
}

void SetColour(float r, float g, float b) {
    drawList.style[kStyleRed] = std::clamp(r, 0.0f, 255.0f);
    drawList.style[kStyleGreen] = std::clamp(g, 0.0f, 255.0f);
    drawList.style[kStyleBlue] = std::clamp(b, 0.0f, 255.0f);
}

// One channel of the colour wheel: the cosine of the hue, shifted by the channel's phase.
float HueChannel(float hue, float phase, float saturation, float brightness) {
    // For hue 0, saturation 1 and brightness 1: red has cos 1, giving 1 and so 255; green and blue
    // have cos -0.5, giving 0.25 and so 63.75. Brightness 0.5 lowers each value by 0.5 before
    // scaling.
    float wave = std::cos((hue + phase) * kD2R);
    float value = (wave * (saturation * 0.5f) + 0.5f) + (brightness - 1.0f);
    return std::clamp(value * 255.0f, 0.0f, 255.0f);
}

}  // namespace

void ResetDraw() {
    // Once recording has begun, an active skew is closed with a skew record whose skew is 0.
    // Without it, later records would be replayed still skewed.
    if (drawList.sprtup > 0 && (drawList.style[kStyleSkewX] != 0 || drawList.style[kStyleSkewY] != 0)) {
        drawList.style[kStyleSkewX] = 0;
        drawList.style[kStyleSkewY] = 0;
        NewRecord(kKindSkew);
    }
    drawList.style[kStyleAlpha] = 1;
    SetColour(255, 255, 255);
    drawList.style[kStyleSizeX] = 1;
    drawList.style[kStyleSizeY] = 1;
    drawList.style[kStyleRotation] = 0;
    drawList.style[kStyleSkewX] = 0;
    drawList.style[kStyleSkewY] = 0;
}

void SetCol(float r, float g, float b, float a) {
    SetColour(r, g, b);
    // Alpha -100 or an omitted alpha keeps the current one.
    if (a == kKeepAlpha || a == kNotGiven) a = drawList.style[kStyleAlpha];
    drawList.style[kStyleAlpha] = std::clamp(a, 0.0f, 1.0f);
}

void Alpha(float a) { drawList.style[kStyleAlpha] = std::clamp(a, 0.0f, 1.0f); }

void Ink(int n, float brightness) {
    struct Factors {
        float r, g, b;
    };
    static constexpr std::array<Factors, 10> kInks{{{0.3f, 0.3f, 0.3f},
                                                    {1, 0.1f, 0.1f},
                                                    {1, 0.5f, 0.1f},
                                                    {1, 1, 0.1f},
                                                    {0.1f, 1, 0.1f},
                                                    {0.1f, 1, 1},
                                                    {0.1f, 0.1f, 1},
                                                    {0.5f, 0.1f, 1},
                                                    {1, 0.1f, 0.5f},
                                                    {1, 1, 1}}};
    // Numbers outside 1-9 use entry 0.
    const Factors& ink = kInks[n >= 1 && n <= 9 ? n : 0];
    brightness = Given(brightness, 1);
    // Brightness above 1 can pass 255: 2 × 1 × 255 is clamped to 255 by SetColour.
    SetColour(brightness * ink.r * 255, brightness * ink.g * 255, brightness * ink.b * 255);
}

void InkRot(float hue, float saturation, float brightness) {
    saturation = Given(saturation, 1);
    brightness = Given(brightness, 1);
    SetColour(HueChannel(hue, 0, saturation, brightness), HueChannel(hue, 120, saturation, brightness),
              HueChannel(hue, 240, saturation, brightness));
}

void SetCLSCol(int r, int g, int b, float a) {
    // Sets only the target, which EaseClearColour approaches over time; the clear alpha takes
    // effect at once.
    drawList.style[kStyleTargetRed] = static_cast<float>(std::clamp(r, 0, 255));
    drawList.style[kStyleTargetGreen] = static_cast<float>(std::clamp(g, 0, 255));
    drawList.style[kStyleTargetBlue] = static_cast<float>(std::clamp(b, 0, 255));
    drawList.style[kStyleClearAlpha] = std::clamp(Given(a, 1), 0.0f, 1.0f);
}

void BGRot(float hue, float saturation, float brightness) {
    saturation = Given(saturation, 1);
    brightness = Given(brightness, 1);
    drawList.style[kStyleTargetRed] = HueChannel(hue, 0, saturation, brightness);
    drawList.style[kStyleTargetGreen] = HueChannel(hue, 120, saturation, brightness);
    drawList.style[kStyleTargetBlue] = HueChannel(hue, 240, saturation, brightness);
    drawList.style[kStyleClearAlpha] = 1;
}

void SetSize(float x, float y) {
    drawList.style[kStyleSizeX] = x;
    drawList.style[kStyleSizeY] = y == kSameSize ? x : y;
}

void SetRot(float angle) { drawList.style[kStyleRotation] = angle; }

// Unlike the other setters, this appends a skew record at once, so the change lands at this point
// in the list.
void SetSkew(float x, float y) {
    drawList.style[kStyleSkewX] = x;
    drawList.style[kStyleSkewY] = Given(y, 0);
    NewRecord(kKindSkew);
}

void DrawImg(int slot, float x, float y, int frame) {
    // Only slots 1-99 are drawable.
    if (slot < 1 || slot > 99) return;
    DrawRecord* record = NewRecord(kKindImage);
    if (!record) return;
    // Slots never loaded have no frames yet; they record frame 0 as the render's guard would make them.
    int frames = drawList.imgD[slot];
    record->slot = static_cast<float>(slot);
    record->x = x;
    record->y = y;
    // With 4 frames, frame 6 is recorded as frame 2.
    if (frames <= 0) frame = 0;
    else if (frame < 0 || frame >= frames) frame %= frames;  // the division only when needed
    record->frame = static_cast<float>(frame);
}

void Rect(float x, float y, float w, float h, float hx, float hy) {
    DrawRecord* record = NewRecord(kKindRect);
    if (!record) return;
    // Omitted anchors place the top-left corner at x, y; 1 centres on that axis. For example, w 40
    // with hx 1 gives x - 20.
    record->x = x - w * Given(hx, 0) * 0.5f;
    record->y = y - h * Given(hy, 0) * 0.5f;
    record->width = w;
    record->height = h;
}

void Triangle(float x1, float y1, float x2, float y2, float x3, float y3) {
    DrawRecord* record = NewRecord(kKindTriangle);
    if (!record) return;
    record->x = x1;
    record->y = y1;
    record->x2 = x2;
    record->y2 = y2;
    record->x3 = x3;
    record->y3 = y3;
}

void Line(float x1, float y1, float x2, float y2) {
    DrawRecord* record = NewRecord(kKindLine);
    if (!record) return;
    record->x = x1;
    record->y = y1;
    record->x2 = x2;
    record->y2 = y2;
}

void EaseClearColour() {
    for (int channel = 0; channel < 3; ++channel) {
        float& current = drawList.style[kStyleClearRed + channel];
        // Each step covers 1/16 of the remaining gap: current 0 and target 160 give 10.
        current -= (current - drawList.style[kStyleTargetRed + channel]) * 0.0625f;
    }
}

namespace {

bool ValidSlot(int slot) { return slot >= 0 && slot < kImageSlots; }

// Slots above 69 hold the framework's shared assets; the others the game's own.
rt::String ImagePath(int slot, const rt::String& name) {
    if (slot > 69) return "common/" + name + ".png";
    return rt::String(flow.gameNum) + "/" + name + ".png";
}

}  // namespace

void LoadImg(int slot, const rt::String& name, int frameWidth, int frameHeight, int frames) {
    if (!ValidSlot(slot)) return;
    // The frame count and size are stored before the sink loads the picture.
    drawList.imgD[slot] = frames;
    drawList.imgW[slot] = static_cast<float>(frameWidth);
    drawList.imgH[slot] = static_cast<float>(frameHeight);
    Drawing().LoadImage(slot, ImagePath(slot, name), frameWidth, frameHeight, frames);
}

void LoadFont(int slot, const rt::String& name) {
    if (!ValidSlot(slot)) return;
    // A font sheet is always 128 frames of 64 × 64, and the slot becomes the one Text draws from.
    Drawing().LoadImage(slot, ImagePath(slot, name), 64, 64, 128);
    drawList.imgD[slot] = 128;
    drawList.font = slot;
}

void FreeImg(int slot) {
    if (!ValidSlot(slot)) return;
    // With imgD at 0, DrawImg records frame 0 for this slot.
    drawList.imgD[slot] = 0;
    drawList.imgW[slot] = drawList.imgH[slot] = 0;
    Drawing().FreeImage(slot);
}

void Buffer() {
    // The diagnostics line is recorded into this update's list, before publishing, and only with a
    // font loaded.
    if (flow.debugMode == 1 && drawList.font != 0) {
        ResetDraw();
        SetSize(0.5f);
        rt::String line = "Update " + rt::String(static_cast<int>(stats.updatesPerSecond)) + " - Render " +
                          rt::String(static_cast<int>(stats.rendersPerSecond)) + " (" +
                          rt::String(static_cast<int>(stats.recordsReplayed)) + " sprites)";
        // Low enough to stay clear of the main page's last entry, 40 units above the bottom edge.
        Text(16, static_cast<float>(view.jscrh - 26), line, 0, 0);
    }
    // Publishes only when more than 15 records exist; otherwise the last published list stays, and
    // recording keeps adding to the current one.
    if (drawList.sprtup > 15) {
        int n = drawList.sprtup;
        std::copy_n(drawList.records.begin(), n, drawList.published.begin());
        drawList.published[n].alpha = drawList.records[n].alpha;  // the first number after them goes along
        drawList.bufferup = n;
        drawList.sprtup = 0;
    }
}

namespace {

void FitVirtualScreen(int width, int height) {
    // The scale is set even for a zero window, giving 0, which ToUnits allows for.
    view.realW = view.wRealW = width;
    view.realH = view.wRealH = height;
    int longer = std::max(width, height);
    // For example, a longer side of 1920 gives a scale of 2.4 pixels per unit.
    view.scale = static_cast<float>(longer) / static_cast<float>(view.targetSize);
    if (longer <= 0) return;  // no window yet: keep the last size
    // Exact quotients (size / (longer / target)): a 1920 x 1080 window gives 800 x 450.
    view.jscrw = static_cast<int>(static_cast<long long>(width) * view.targetSize / longer);
    // The 64-bit product keeps size × targetSize from overflowing int.
    view.jscrh = static_cast<int>(static_cast<long long>(height) * view.targetSize / longer);
}

// What the draw sink receives; the clear colour is opaque black while the run is paused.
Frame FrameToDraw(int width, int height, bool paused) {
    Frame frame;
    frame.width = width;
    frame.height = height;
    frame.scale = view.scale;
    frame.overscan = static_cast<float>(player.settings[kSetOverscan]);
    if (paused) {
        frame.clearRed = frame.clearGreen = frame.clearBlue = 0;
        frame.clearAlpha = 1;
    } else {
        frame.clearRed = drawList.style[kStyleClearRed];
        frame.clearGreen = drawList.style[kStyleClearGreen];
        frame.clearBlue = drawList.style[kStyleClearBlue];
        frame.clearAlpha = drawList.style[kStyleClearAlpha];
    }
    // The span views published in place, bufferup records long.
    frame.records = std::span<const DrawRecord>(drawList.published.data(), static_cast<size_t>(drawList.bufferup));
    return frame;
}

void EaseScroll() {
    // Eases by the gap over the speed: scrx 100, aimx 0 and speed 8 give a step of 12.5 and a new
    // scrx of 87.5.
    view.scrollX = (view.scrx - view.aimx) / view.scrollSpeedX;
    view.scrx -= view.scrollX;
    view.scrollY = (view.scry - view.aimy) / view.scrollSpeedY;
    view.scry -= view.scrollY;
}

}  // namespace

namespace {

// What a render does to the game's state before and after drawing: the virtual screen follows
// the window, the camera eases one step.
void BeginRenderState(int width, int height) {
    // Uses the previous render's virtual size, since FitVirtualScreen runs later in this function.
    view.orientation = view.jscrh > view.jscrw ? 1 : 0;
    // Slots 0-99 that have no frames get 1, so DrawImg then wraps every frame to 0 for them.
    for (int slot = 0; slot < 100; ++slot)
        if (drawList.imgD[slot] <= 0) drawList.imgD[slot] = 1;
    // At most 4999 published records are handed over.
    drawList.bufferup = std::min(drawList.bufferup, kMaxReplayed);
    CountFrame(stats.rendersSinceStart, stats.rendersSinceSample, stats.renderSampleTime, stats.rendersPerSecond);
    FitVirtualScreen(width, height);
}

void EndRenderState() {
    ResetDraw();
    // The debug line in Buffer shows this count.
    stats.recordsReplayed = static_cast<float>(drawList.bufferup);
    EaseScroll();
}

}  // namespace

void RenderWorld(int width, int height, bool paused) {
    // The virtual screen is fitted before the frame is built, so the frame uses this window's
    // scale.
    BeginRenderState(width, height);
    Drawing().DrawFrame(FrameToDraw(width, height, paused));
    EndRenderState();
}

void SimulateRender(int width, int height) {
    // Makes the same state changes as RenderWorld without touching the sink, so the camera eases
    // identically.
    BeginRenderState(width, height);
    EndRenderState();
}

void DrawPublished(int width, int height, bool paused) {
    // Skips BeginRenderState and EndRenderState, leaving view and stats unchanged.
    Frame frame = FrameToDraw(width, height, paused);
    // Fits the whole virtual screen: a 1000 × 600 window over 800 × 450 units gives min(1.25,
    // 1.33), which is 1.25.
    if (view.jscrw > 0 && view.jscrh > 0)
        frame.scale = std::min(static_cast<float>(width) / static_cast<float>(view.jscrw),
                               static_cast<float>(height) / static_cast<float>(view.jscrh));
    Drawing().DrawFrame(frame);
}

}  // namespace yorv
