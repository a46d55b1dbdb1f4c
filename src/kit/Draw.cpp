#include "kit/Draw.h"

#include <algorithm>
#include <cmath>

#include "kit/State.h"
#include "world/Particles.h"
#include "host/App.h"
#include "render/Graphics.h"

namespace yorv {

int YORV_TargetSize = 800;
float YORV_Scale = 0;
int jscrw = 800, jscrh = 600;
int RealW = 0, RealH = 0, WRealW = 0, WRealH = 0;
int YORV_Orientation = 0;
float scrx = 0, scry = 0;
float aimx = 0, aimy = 0;
float YORV_ScrollSpeedX = 8, YORV_ScrollSpeedY = 8;
float YORV_ScrollX = 0, YORV_ScrollY = 0;

std::array<float, 50> YORV_DrawStyle{};
std::array<float, kDrawListFloats> YORV_Draw{};
std::array<float, kDrawListFloats> YORV_Buffer{};
int Sprtup = 0, Bufferup = 0;

std::array<std::shared_ptr<graphics::Image>, kImageSlots> YORV_Img;
std::array<float, kImageSlots> YORV_ImgW{}, YORV_ImgH{};
std::array<int, kImageSlots> YORV_ImgD{};

namespace {

constexpr float kD2R = 0.017453292f;
constexpr int kStyleRecorded = 9;  // draw-state elements copied into every record

float Given(float value, float fallback) { return value == kNotGiven ? fallback : value; }

// The next free record with the draw state and kind filled in, or null once the list is full.
float* NewRecord(int kind) {
    if (Sprtup > kLastRecordIndex) return nullptr;
    float* record = &YORV_Draw[static_cast<size_t>(Sprtup) * kRecordFloats];
    std::copy_n(YORV_DrawStyle.begin(), kStyleRecorded, record);
    std::fill(record + kRecordKind, record + kRecordFloats, 0.0f);
    record[kRecordKind] = static_cast<float>(kind);
    ++Sprtup;
    return record;
}

void SetColour(float r, float g, float b) {
    YORV_DrawStyle[kStyleRed] = std::clamp(r, 0.0f, 255.0f);
    YORV_DrawStyle[kStyleGreen] = std::clamp(g, 0.0f, 255.0f);
    YORV_DrawStyle[kStyleBlue] = std::clamp(b, 0.0f, 255.0f);
}

// One channel of the colour wheel: the cosine of the hue, shifted by the channel's phase.
float HueChannel(float hue, float phase, float saturation, float brightness) {
    float wave = std::cos((hue + phase) * kD2R);
    float value = (wave * (saturation * 0.5f) + 0.5f) + (brightness - 1.0f);
    return std::clamp(value * 255.0f, 0.0f, 255.0f);
}

}  // namespace

void ResetDraw() {
    if (Sprtup > 0 && (YORV_DrawStyle[kStyleSkewX] != 0 || YORV_DrawStyle[kStyleSkewY] != 0)) {
        YORV_DrawStyle[kStyleSkewX] = 0;
        YORV_DrawStyle[kStyleSkewY] = 0;
        NewRecord(kKindSkew);
    }
    YORV_DrawStyle[kStyleAlpha] = 1;
    SetColour(255, 255, 255);
    YORV_DrawStyle[kStyleSizeX] = 1;
    YORV_DrawStyle[kStyleSizeY] = 1;
    YORV_DrawStyle[kStyleRotation] = 0;
    YORV_DrawStyle[kStyleSkewX] = 0;
    YORV_DrawStyle[kStyleSkewY] = 0;
}

void SetCol(float r, float g, float b, float a) {
    SetColour(r, g, b);
    if (a == kKeepAlpha || a == kNotGiven) a = YORV_DrawStyle[kStyleAlpha];
    YORV_DrawStyle[kStyleAlpha] = std::clamp(a, 0.0f, 1.0f);
}

void Alpha(float a) { YORV_DrawStyle[kStyleAlpha] = std::clamp(a, 0.0f, 1.0f); }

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
    const Factors& ink = kInks[n >= 1 && n <= 9 ? n : 0];
    brightness = Given(brightness, 1);
    SetColour(brightness * ink.r * 255, brightness * ink.g * 255, brightness * ink.b * 255);
}

void InkRot(float hue, float saturation, float brightness) {
    saturation = Given(saturation, 1);
    brightness = Given(brightness, 1);
    SetColour(HueChannel(hue, 0, saturation, brightness), HueChannel(hue, 120, saturation, brightness),
              HueChannel(hue, 240, saturation, brightness));
}

void SetCLSCol(int r, int g, int b, float a) {
    YORV_DrawStyle[kStyleTargetRed] = static_cast<float>(std::clamp(r, 0, 255));
    YORV_DrawStyle[kStyleTargetGreen] = static_cast<float>(std::clamp(g, 0, 255));
    YORV_DrawStyle[kStyleTargetBlue] = static_cast<float>(std::clamp(b, 0, 255));
    YORV_DrawStyle[kStyleClearAlpha] = std::clamp(Given(a, 1), 0.0f, 1.0f);
}

void BGRot(float hue, float saturation, float brightness) {
    saturation = Given(saturation, 1);
    brightness = Given(brightness, 1);
    YORV_DrawStyle[kStyleTargetRed] = HueChannel(hue, 0, saturation, brightness);
    YORV_DrawStyle[kStyleTargetGreen] = HueChannel(hue, 120, saturation, brightness);
    YORV_DrawStyle[kStyleTargetBlue] = HueChannel(hue, 240, saturation, brightness);
    YORV_DrawStyle[kStyleClearAlpha] = 1;
}

void SetSize(float x, float y) {
    YORV_DrawStyle[kStyleSizeX] = x;
    YORV_DrawStyle[kStyleSizeY] = y == kSameSize ? x : y;
}

void SetRot(float angle) { YORV_DrawStyle[kStyleRotation] = angle; }

void SetSkew(float x, float y) {
    YORV_DrawStyle[kStyleSkewX] = x;
    YORV_DrawStyle[kStyleSkewY] = Given(y, 0);
    NewRecord(kKindSkew);
}

void DrawImg(int slot, float x, float y, int frame) {
    if (slot < 1 || slot > 99) return;
    float* record = NewRecord(kKindImage);
    if (!record) return;
    // Slots never loaded have no frames yet; they record frame 0 as the render's guard would make them.
    int frames = YORV_ImgD[slot];
    record[kRecordSlot] = static_cast<float>(slot);
    record[kRecordX] = x;
    record[kRecordY] = y;
    if (frames <= 0) frame = 0;
    else if (frame < 0 || frame >= frames) frame %= frames;  // the division only when needed
    record[13] = static_cast<float>(frame);
}

void Rect(float x, float y, float w, float h, float hx, float hy) {
    float* record = NewRecord(kKindRect);
    if (!record) return;
    record[kRecordX] = x - w * Given(hx, 0) * 0.5f;
    record[kRecordY] = y - h * Given(hy, 0) * 0.5f;
    record[13] = w;
    record[14] = h;
}

void Triangle(float x1, float y1, float x2, float y2, float x3, float y3) {
    float* record = NewRecord(kKindTriangle);
    if (!record) return;
    record[kRecordX] = x1;
    record[kRecordY] = y1;
    record[13] = x2;
    record[14] = y2;
    record[15] = x3;
    record[16] = y3;
}

void Line(float x1, float y1, float x2, float y2) {
    float* record = NewRecord(kKindLine);
    if (!record) return;
    record[kRecordX] = x1;
    record[kRecordY] = y1;
    record[13] = x2;
    record[14] = y2;
}

void EaseClearColour() {
    for (int channel = 0; channel < 3; ++channel) {
        float& current = YORV_DrawStyle[kStyleClearRed + channel];
        current -= (current - YORV_DrawStyle[kStyleTargetRed + channel]) * 0.0625f;
    }
}

namespace {

bool ValidSlot(int slot) { return slot >= 0 && slot < kImageSlots; }

// Slots above 69 hold the framework's shared assets; the others the game's own.
rt::String ImagePath(int slot, const rt::String& name) {
    if (slot > 69) return "common/" + name + ".png";
    return rt::String(YORV_GameNum) + "/" + name + ".png";
}

}  // namespace

void LoadImg(int slot, const rt::String& name, int frameWidth, int frameHeight, int frames) {
    if (!ValidSlot(slot)) return;
    YORV_ImgD[slot] = frames;
    YORV_ImgW[slot] = static_cast<float>(frameWidth);
    YORV_ImgH[slot] = static_cast<float>(frameHeight);
    YORV_Img[slot] = graphics::LoadImage(ImagePath(slot, name), frameWidth, frameHeight, frames, graphics::Image::CenterHandle);
}

void LoadFont(int slot, const rt::String& name) {
    if (!ValidSlot(slot)) return;
    YORV_Img[slot] = graphics::LoadImage(ImagePath(slot, name), 64, 64, 128, graphics::Image::CenterHandle);
    YORV_ImgD[slot] = 128;
    YORV_Font = slot;
}

void Buffer() {
    DoParticles();  // above everything else of the update
    if (YORV_DebugMode == 1 && YORV_Font != 0) {
        ResetDraw();
        SetSize(0.5f);
        rt::String line = "Update " + rt::String(static_cast<int>(YORV_Data[kUpdatesPerSecond])) + " - Render " +
                          rt::String(static_cast<int>(YORV_Data[kRendersPerSecond])) + " (" +
                          rt::String(static_cast<int>(YORV_Data[kRecordsReplayed])) + " sprites)";
        Text(16, static_cast<float>(jscrh - 32), line, 0, 0);
    }
    if (Sprtup > 15) {
        std::copy_n(YORV_Draw.begin(), Sprtup * kRecordFloats + 1, YORV_Buffer.begin());
        Bufferup = Sprtup;
        Sprtup = 0;
    }
}

namespace {

void CountRender() {
    YORV_Data[kRendersSinceStart] += 1;
    YORV_Data[kRendersSinceSample] += 1;
    int now = app::Millisecs();
    if (std::abs(now - static_cast<int>(YORV_Data[kRenderSampleTime])) >= 1000) {
        YORV_Data[kRendersPerSecond] = YORV_Data[kRendersSinceSample];
        YORV_Data[kRendersSinceSample] = 0;
        YORV_Data[kRenderSampleTime] = static_cast<float>(now);
    }
}

void FitVirtualScreen(int width, int height) {
    RealW = WRealW = width;
    RealH = WRealH = height;
    int longer = std::max(width, height);
    YORV_Scale = static_cast<float>(longer) / static_cast<float>(YORV_TargetSize);
    if (longer <= 0) return;  // no window yet: keep the last size
    // Exact quotients (size / (longer / target)): a 1920 x 1080 window gives 800 x 450.
    jscrw = static_cast<int>(static_cast<long long>(width) * YORV_TargetSize / longer);
    jscrh = static_cast<int>(static_cast<long long>(height) * YORV_TargetSize / longer);
}

// A rectangle reaching past every window edge; while paused it is opaque black.
void ClearScreen(int width, int height) {
    if (YORV_Paused == 1) {
        graphics::SetColor(0, 0, 0);
        graphics::SetAlpha(1);
    } else {
        graphics::SetColor(YORV_DrawStyle[kStyleClearRed], YORV_DrawStyle[kStyleClearGreen],
                           YORV_DrawStyle[kStyleClearBlue]);
        graphics::SetAlpha(YORV_DrawStyle[kStyleClearAlpha]);
    }
    graphics::DrawRect(-128, -128, static_cast<float>(width + 256), static_cast<float>(height + 256));
}

void ReplayRecord(const float* r) {
    graphics::SetAlpha(r[kStyleAlpha]);
    graphics::SetColor(r[kStyleRed], r[kStyleGreen], r[kStyleBlue]);
    switch (static_cast<int>(r[kRecordKind])) {
        case kKindImage:
            if (const graphics::Image* image = YORV_Img[static_cast<size_t>(std::floor(r[kRecordSlot]))].get())
                graphics::DrawImage(*image, r[kRecordX], r[kRecordY], r[kStyleRotation], r[kStyleSizeX],
                                    r[kStyleSizeY], static_cast<int>(std::floor(r[13])));
            break;
        case kKindRect:
            graphics::DrawRect(r[kRecordX], r[kRecordY], r[13], r[14]);
            break;
        case kKindTriangle: {
            const float points[] = {r[kRecordX], r[kRecordY], r[13], r[14], r[15], r[16]};
            graphics::DrawPoly(points);
            break;
        }
        case kKindLine:
            graphics::DrawLine(r[kRecordX], r[kRecordY], r[13], r[14]);
            break;
        case kKindSkew:
            graphics::SetMatrix(YORV_Scale, r[kStyleSkewY], r[kStyleSkewX], YORV_Scale, 0, 0);
            break;
        default:
            break;
    }
}

void EaseScroll() {
    YORV_ScrollX = (scrx - aimx) / YORV_ScrollSpeedX;
    scrx -= YORV_ScrollX;
    YORV_ScrollY = (scry - aimy) / YORV_ScrollSpeedY;
    scry -= YORV_ScrollY;
}

}  // namespace

void RenderWorld() {
    YORV_Orientation = jscrh > jscrw ? 1 : 0;
    for (int slot = 0; slot < 100; ++slot)
        if (YORV_ImgD[slot] <= 0) YORV_ImgD[slot] = 1;
    Bufferup = std::min(Bufferup, kMaxReplayed);
    CountRender();

    int width = app::DeviceWidth(), height = app::DeviceHeight();
    FitVirtualScreen(width, height);
    ClearScreen(width, height);

    // Overscan shrinks the virtual screen and centres it in the window.
    float overscan = static_cast<float>(YORV_Set[kSetOverscan]);
    float k = (1 - 2 * overscan / 101) * YORV_Scale;
    graphics::SetMatrix(k, 0, 0, k, 0, 0);
    graphics::Transform(1, 0, 0, 1, 10 * overscan,
                        width > 0 ? 10 * overscan * static_cast<float>(height) / static_cast<float>(width) : 0);
    graphics::SetBlend(0);

    for (int i = 0; i < Bufferup; ++i) ReplayRecord(&YORV_Buffer[static_cast<size_t>(i) * kRecordFloats]);

    ResetDraw();
    YORV_Data[kRecordsReplayed] = static_cast<float>(Bufferup);
    EaseScroll();
}

}  // namespace yorv
