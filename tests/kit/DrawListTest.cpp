// The draw state and the records the drawing helpers append to the draw list, the publication of
// the list and the render's bookkeeping (virtual screen, limits, statistics, scroll easing).
#include <gtest/gtest.h>

#include <array>

#include "RenderSupport.h"
#include "kit/Draw.h"
#include "kit/State.h"
#include "host/App.h"
#include "render/Graphics.h"

using namespace yorv;

namespace {

// The platform-neutral host with a window size the test chooses.
class SizedHost final : public host::VoGame {
public:
    int Millisecs() override { return now; }
    int GetDeviceWidth() override { return width; }
    int GetDeviceHeight() override { return height; }
    int now = 0, width = 640, height = 480;
};

class DrawListTest : public testing::Test {
protected:
    void SetUp() override {
        Sprtup = 0;
        Bufferup = 0;
        YORV_DrawStyle.fill(0);
        ResetDraw();
        YORV_ImgD.fill(0);
        YORV_Font = 0;
        YORV_DebugMode = 0;
        YORV_Paused = 0;
    }
    // Element i of record k of the recording list.
    static float At(int k, int i) { return YORV_Draw[static_cast<size_t>(k * kRecordFloats + i)]; }
    static std::array<float, 20> Record(int k) {
        std::array<float, 20> r{};
        for (int i = 0; i < 20; ++i) r[i] = At(k, i);
        return r;
    }
    void Render(int width, int height) {
        host_.width = width;
        host_.height = height;
        app::ValidateDeviceWindow(false);
        RenderWorld();
    }

    SizedHost host_;
};

TEST_F(DrawListTest, RectPlacesItsHandle) {
    struct Case {
        float hx, hy, left, top;
    };
    for (Case c : {Case{1, 1, 75, 90}, Case{0, 0, 100, 100}, Case{2, 2, 50, 80}, Case{kNotGiven, kNotGiven, 100, 100}}) {
        Sprtup = 0;
        Rect(100, 100, 50, 20, c.hx, c.hy);
        EXPECT_EQ(At(0, kRecordKind), kKindRect);
        EXPECT_FLOAT_EQ(At(0, 11), c.left) << c.hx;
        EXPECT_FLOAT_EQ(At(0, 12), c.top) << c.hy;
        EXPECT_FLOAT_EQ(At(0, 13), 50);
        EXPECT_FLOAT_EQ(At(0, 14), 20);
    }
}

TEST_F(DrawListTest, RecordsCopyTheDrawState) {
    YORV_ImgD[5] = 16;
    SetCol(10, 20, 30, 0.5f);
    SetSize(2);
    SetRot(45);
    DrawImg(5, 12.5f, -3, 7);
    std::array<float, 20> expected{0.5f, 10, 20, 30, 2, 2, 45, 0, 0, 1, 5, 12.5f, -3, 7};
    EXPECT_EQ(Record(0), expected);
    EXPECT_EQ(Sprtup, 1);

    SetSize(-2, 3);
    Triangle(1, 2, 3, 4, 5, 6);
    Line(7, 8, 9, 10);
    std::array<float, 20> triangle{0.5f, 10, 20, 30, -2, 3, 45, 0, 0, 4, 0, 1, 2, 3, 4, 5, 6};
    std::array<float, 20> line{0.5f, 10, 20, 30, -2, 3, 45, 0, 0, 5, 0, 7, 8, 9, 10};
    EXPECT_EQ(Record(1), triangle);
    EXPECT_EQ(Record(2), line);
}

TEST_F(DrawListTest, ImageFramesAreReducedByTheSlotsFrameCount) {
    YORV_ImgD[3] = 16;
    struct Case {
        int frame, recorded;
    };
    for (Case c : {Case{37, 5}, Case{15, 15}, Case{16, 0}, Case{-1, -1}, Case{-37, -5}}) {
        Sprtup = 0;
        DrawImg(3, 0, 0, c.frame);
        EXPECT_FLOAT_EQ(At(0, 13), static_cast<float>(c.recorded)) << c.frame;
    }
    // A slot never loaded has no frame count yet: it records frame 0 instead of dividing by zero.
    Sprtup = 0;
    DrawImg(4, 0, 0, 9);
    EXPECT_FLOAT_EQ(At(0, 13), 0);
}

TEST_F(DrawListTest, OnlySlotsOneToNinetyNineAreDrawn) {
    YORV_ImgD.fill(1);
    DrawImg(0, 0, 0, 0);
    DrawImg(100, 0, 0, 0);
    DrawImg(-1, 0, 0, 0);
    EXPECT_EQ(Sprtup, 0);
    DrawImg(1, 0, 0, 0);
    DrawImg(99, 0, 0, 0);
    EXPECT_EQ(Sprtup, 2);
}

TEST_F(DrawListTest, SkewTakesEffectThroughItsOwnRecords) {
    Rect(0, 0, 1, 1);
    SetSkew(0.5f, 0);
    Rect(0, 0, 1, 1);
    ResetDraw();
    ASSERT_EQ(Sprtup, 4);
    EXPECT_EQ(At(1, kRecordKind), kKindSkew);
    EXPECT_FLOAT_EQ(At(1, kStyleSkewX), 0.5f);
    EXPECT_FLOAT_EQ(At(2, kStyleSkewX), 0.5f);  // the rectangle carries the skew too
    EXPECT_EQ(At(3, kRecordKind), kKindSkew);
    EXPECT_FLOAT_EQ(At(3, kStyleSkewX), 0);

    ResetDraw();  // no skew: nothing recorded
    EXPECT_EQ(Sprtup, 4);
}

TEST_F(DrawListTest, SkewAtTheStartOfTheListIsRecordedOnlyBySetSkew) {
    SetSkew(0, 0.25f);
    EXPECT_EQ(Sprtup, 1);
    Sprtup = 0;
    ResetDraw();  // an empty list needs no unskew record
    EXPECT_EQ(Sprtup, 0);
    EXPECT_FLOAT_EQ(YORV_DrawStyle[kStyleSkewY], 0);
}

TEST_F(DrawListTest, RecordingStopsAfter5001Records) {
    for (int i = 0; i < 6000; ++i) Rect(static_cast<float>(i), 0, 1, 1);
    EXPECT_EQ(Sprtup, 5001);
    EXPECT_FLOAT_EQ(At(5000, 11), 5000);
    SetSkew(1, 1);
    EXPECT_EQ(Sprtup, 5001);
    EXPECT_FLOAT_EQ(YORV_DrawStyle[kStyleSkewX], 1);  // the state still changes
}

TEST_F(DrawListTest, ColoursAreClamped) {
    SetCol(300, -5, 30, 2);
    EXPECT_EQ((std::array<float, 4>{1, 255, 0, 30}),
              (std::array<float, 4>{YORV_DrawStyle[0], YORV_DrawStyle[1], YORV_DrawStyle[2], YORV_DrawStyle[3]}));
    Alpha(0.25f);
    SetCol(10, 20, 30, kKeepAlpha);
    EXPECT_FLOAT_EQ(YORV_DrawStyle[kStyleAlpha], 0.25f);
    SetCol(10, 20, 30);
    EXPECT_FLOAT_EQ(YORV_DrawStyle[kStyleAlpha], 0.25f);
    Alpha(-1);
    EXPECT_FLOAT_EQ(YORV_DrawStyle[kStyleAlpha], 0);
}

TEST_F(DrawListTest, InkAndInkRotColours) {
    struct Case {
        int n;
        float brightness, r, g, b;
    };
    for (Case c : {Case{2, 0.5f, 127.5f, 63.75f, 12.75f}, Case{0, 1, 76.5f, 76.5f, 76.5f}, Case{9, 2, 255, 255, 255},
                   Case{6, 1, 25.5f, 25.5f, 255}, Case{12, 1, 76.5f, 76.5f, 76.5f}}) {
        Ink(c.n, c.brightness);
        EXPECT_FLOAT_EQ(YORV_DrawStyle[1], c.r) << c.n;
        EXPECT_FLOAT_EQ(YORV_DrawStyle[2], c.g) << c.n;
        EXPECT_FLOAT_EQ(YORV_DrawStyle[3], c.b) << c.n;
    }
    InkRot(0, 1, 1);
    EXPECT_FLOAT_EQ(YORV_DrawStyle[1], 255);
    EXPECT_NEAR(YORV_DrawStyle[2], 63.75f, 1e-4);
    EXPECT_NEAR(YORV_DrawStyle[3], 63.75f, 1e-4);
    InkRot(180, 1, 0.5f);  // red at its minimum, darkened below zero
    EXPECT_FLOAT_EQ(YORV_DrawStyle[1], 0);
}

TEST_F(DrawListTest, ClearColourFadesTowardsItsTarget) {
    YORV_DrawStyle[kStyleClearRed] = 0;
    YORV_DrawStyle[kStyleClearGreen] = 255;
    YORV_DrawStyle[kStyleClearBlue] = 0;
    SetCLSCol(255, 0, 300, 5);
    EXPECT_FLOAT_EQ(YORV_DrawStyle[kStyleTargetBlue], 255);
    EXPECT_FLOAT_EQ(YORV_DrawStyle[kStyleClearAlpha], 1);
    EaseClearColour();
    EXPECT_FLOAT_EQ(YORV_DrawStyle[kStyleClearRed], 15.9375f);
    EXPECT_FLOAT_EQ(YORV_DrawStyle[kStyleClearGreen], 239.0625f);
    for (int i = 0; i < 200; ++i) EaseClearColour();
    EXPECT_NEAR(YORV_DrawStyle[kStyleClearRed], 255, 0.01);
    EXPECT_NEAR(YORV_DrawStyle[kStyleClearGreen], 0, 0.01);

    ResetDraw();  // the clear colour survives
    EXPECT_FLOAT_EQ(YORV_DrawStyle[kStyleTargetRed], 255);
    BGRot(0, 1, 1);
    EXPECT_FLOAT_EQ(YORV_DrawStyle[kStyleTargetRed], 255);
    EXPECT_NEAR(YORV_DrawStyle[kStyleTargetGreen], 63.75f, 1e-4);
}

TEST_F(DrawListTest, BufferPublishesOnlyMoreThanFifteenRecords) {
    for (int i = 0; i < 15; ++i) Rect(static_cast<float>(i), 0, 1, 1);
    Buffer();
    EXPECT_EQ(Bufferup, 0);
    EXPECT_EQ(Sprtup, 15);

    Rect(15, 0, 1, 1);
    YORV_Draw[16 * kRecordFloats] = 42;  // the float after the last record goes along
    Buffer();
    EXPECT_EQ(Bufferup, 16);
    EXPECT_EQ(Sprtup, 0);
    EXPECT_FLOAT_EQ(YORV_Buffer[15 * kRecordFloats + 11], 15);
    EXPECT_FLOAT_EQ(YORV_Buffer[16 * kRecordFloats], 42);
}

TEST_F(DrawListTest, DiagnosticsLineShowsTheStatistics) {
    YORV_Font = 99;
    YORV_ImgD[99] = 128;
    YORV_DebugMode = 1;
    YORV_Data[kUpdatesPerSecond] = 60;
    YORV_Data[kRendersPerSecond] = 59.9f;
    YORV_Data[kRecordsReplayed] = 1234;
    SetRot(30);
    Buffer();
    // "Update 60 - Render 59 (1234 sprites)": 30 glyphs besides the spaces, published at once.
    ASSERT_EQ(Bufferup, 30);
    const float* first = &YORV_Buffer[0];
    EXPECT_FLOAT_EQ(first[13], 'U' - 32);
    EXPECT_FLOAT_EQ(first[kStyleSizeX], 0.5f);
    EXPECT_FLOAT_EQ(first[kStyleRotation], 0);
    EXPECT_FLOAT_EQ(first[11], 16 + 12);
    EXPECT_FLOAT_EQ(first[12], static_cast<float>(jscrh - 32) + 11);
}

TEST_F(DrawListTest, VirtualScreenFollowsTheWindow) {
    struct Case {
        int width, height;
        float scale;
        int w, h;
    };
    for (Case c : {Case{640, 480, 0.8f, 800, 600}, Case{800, 600, 1, 800, 600}, Case{1280, 960, 1.6f, 800, 600},
                   Case{1920, 1080, 2.4f, 800, 450}, Case{1366, 768, 1.7075f, 800, 449},
                   Case{600, 800, 1, 600, 800}}) {
        Render(c.width, c.height);
        EXPECT_FLOAT_EQ(YORV_Scale, c.scale) << c.width << "x" << c.height;
        EXPECT_EQ(jscrw, c.w) << c.width << "x" << c.height;
        EXPECT_EQ(jscrh, c.h) << c.width << "x" << c.height;
        EXPECT_EQ(RealW, c.width);
        EXPECT_EQ(WRealH, c.height);
    }
    // Portrait shows from the render after the size changed.
    EXPECT_EQ(YORV_Orientation, 0);
    Render(600, 800);
    EXPECT_EQ(YORV_Orientation, 1);
}

TEST_F(DrawListTest, RenderReplaysAtMost4999Records) {
    for (int i = 0; i < 5001; ++i) Rect(0, 0, 1, 1);
    Buffer();
    ASSERT_EQ(Bufferup, 5001);
    Render(640, 480);
    EXPECT_EQ(Bufferup, 4999);
    EXPECT_FLOAT_EQ(YORV_Data[kRecordsReplayed], 4999);
}

TEST_F(DrawListTest, RenderGuardsFrameCountsAndCountsRenders) {
    YORV_ImgD[7] = -3;
    float before = YORV_Data[kRendersSinceStart];
    Render(640, 480);
    EXPECT_EQ(YORV_ImgD[7], 1);
    EXPECT_EQ(YORV_ImgD[0], 1);
    EXPECT_EQ(YORV_ImgD[120], 0);  // only slots 0-99
    EXPECT_FLOAT_EQ(YORV_Data[kRendersSinceStart], before + 1);

    YORV_Data[kRenderSampleTime] = 0;
    YORV_Data[kRendersSinceSample] = 57;
    host_.now = 1000;
    Render(640, 480);
    EXPECT_FLOAT_EQ(YORV_Data[kRendersPerSecond], 58);
    EXPECT_FLOAT_EQ(YORV_Data[kRendersSinceSample], 0);
    EXPECT_FLOAT_EQ(YORV_Data[kRenderSampleTime], 1000);
}

TEST_F(DrawListTest, OverscanShrinksAndCentresTheVirtualScreen) {
    YORV_Set[kSetOverscan] = 10;
    Render(640, 480);
    YORV_Set[kSetOverscan] = 0;
    const graphics::GraphicsContext& m = graphics::Context();
    float k = (1 - 20.0f / 101) * 0.8f;
    EXPECT_FLOAT_EQ(m.a, k);
    EXPECT_FLOAT_EQ(m.d, k);
    EXPECT_FLOAT_EQ(m.tx, 100 * k);
    EXPECT_FLOAT_EQ(m.ty, 75 * k);
}

TEST_F(DrawListTest, ScrollEasesTowardsItsAim) {
    scrx = 100;
    aimx = 0;
    scry = -16;
    aimy = 0;
    YORV_ScrollSpeedX = 8;
    YORV_ScrollSpeedY = 4;
    Render(640, 480);
    EXPECT_FLOAT_EQ(YORV_ScrollX, 12.5f);
    EXPECT_FLOAT_EQ(scrx, 87.5f);
    EXPECT_FLOAT_EQ(YORV_ScrollY, -4);
    EXPECT_FLOAT_EQ(scry, -12);
    YORV_ScrollSpeedX = YORV_ScrollSpeedY = 8;
    scrx = scry = 0;
}

TEST_F(DrawListTest, RstrPadsOnTheLeft) {
    struct Case {
        const char *text, *pad;
        int width;
        const char* expected;
    };
    for (Case c : {Case{"7", "0", 3, "007"}, Case{"", ".", 4, "...."}, Case{"12345", " ", 3, "345"},
                   Case{"42", "ab", 5, "bab42"}, Case{"9", "0", 0, ""}})
        EXPECT_EQ(rstr(c.text, c.width, c.pad).ToUtf8(), c.expected) << c.text << " " << c.width;
}

}  // namespace
