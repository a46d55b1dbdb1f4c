// The draw state and the records the drawing helpers append to the draw list, the publication of
// the list and the render's bookkeeping (virtual screen, limits, statistics, scroll easing).
#include <gtest/gtest.h>

#include <array>
#include <bit>

#include "GameState.h"
#include "kit/Draw.h"
#include "kit/State.h"

using namespace yorv;
using testing_support::ResetState;

namespace {

// The fixture resets the draw list, view, flow, statistics and draw state, then installs only a
// ManualClock, so render timing depends on clock_.now.
class DrawListTest : public testing::Test {
protected:
    void SetUp() override {
        ResetState(drawList);
        ResetState(view);
        ResetState(flow);
        ResetState(stats);
        ResetDraw();
        InstallPorts({.clock = &clock_});
    }
    void TearDown() override { InstallPorts({}); }

    // Record k of the recording list as its 20 numbers.
    static std::array<float, kRecordFloats> Numbers(const DrawRecord& record) {
        // bit_cast requires DrawRecord to have the size of kRecordFloats floats; otherwise this
        // does not compile.
        return std::bit_cast<std::array<float, kRecordFloats>>(record);
    }
    static const DrawRecord& At(int k) { return drawList.records[static_cast<size_t>(k)]; }
    // A render of a window of the given size; the null draw sink receives the frame.
    static void Render(int width, int height) { RenderWorld(width, height, false); }

    testing_support::ManualClock clock_;
};

TEST_F(DrawListTest, RectPlacesItsHandle) {
    struct Case {
        float hx, hy, left, top;
    };
    for (Case c : {Case{1, 1, 75, 90}, Case{0, 0, 100, 100}, Case{2, 2, 50, 80}, Case{kNotGiven, kNotGiven, 100, 100}}) {
        // Resetting sprtup makes each case's rectangle land in record 0.
        drawList.sprtup = 0;
        // The left edge is x - hx * width / 2: handle 1 gives 100 - 25 = 75 and 100 - 10 = 90, and
        // handle 2 gives 50 and 80. Handle 0 and kNotGiven both leave the rectangle at 100, 100.
        Rect(100, 100, 50, 20, c.hx, c.hy);
        EXPECT_EQ(At(0).kind, kKindRect);
        EXPECT_FLOAT_EQ(At(0).x, c.left) << c.hx;
        EXPECT_FLOAT_EQ(At(0).y, c.top) << c.hy;
        EXPECT_FLOAT_EQ(At(0).width, 50);
        EXPECT_FLOAT_EQ(At(0).height, 20);
    }
}

TEST_F(DrawListTest, RecordsCopyTheDrawState) {
    drawList.imgD[5] = 16;
    SetCol(10, 20, 30, 0.5f);
    SetSize(2);
    SetRot(45);
    DrawImg(5, 12.5f, -3, 7);
    // An image record starts with alpha, red, green, blue, the two sizes and the rotation, then
    // two zeros, kind 1, slot 5 and the image's x, y and frame. Every later place is 0.
    std::array<float, 20> expected{0.5f, 10, 20, 30, 2, 2, 45, 0, 0, 1, 5, 12.5f, -3, 7};
    EXPECT_EQ(Numbers(At(0)), expected);
    EXPECT_EQ(drawList.sprtup, 1);

    SetSize(-2, 3);
    Triangle(1, 2, 3, 4, 5, 6);
    Line(7, 8, 9, 10);
    // The negative size is recorded as given. A triangle is kind 4 with slot 0 and six
    // coordinates; a line is kind 5 with four coordinates.
    std::array<float, 20> triangle{0.5f, 10, 20, 30, -2, 3, 45, 0, 0, 4, 0, 1, 2, 3, 4, 5, 6};
    std::array<float, 20> line{0.5f, 10, 20, 30, -2, 3, 45, 0, 0, 5, 0, 7, 8, 9, 10};
    EXPECT_EQ(Numbers(At(1)), triangle);
    EXPECT_EQ(Numbers(At(2)), line);
}

TEST_F(DrawListTest, ImageFramesAreReducedByTheSlotsFrameCount) {
    drawList.imgD[3] = 16;
    struct Case {
        int frame, recorded;
    };
    // The frame is the remainder by the slot's 16 frames, with its sign kept: 37 gives 5, 16 gives
    // 0, -1 stays -1 and -37 gives -5.
    for (Case c : {Case{37, 5}, Case{15, 15}, Case{16, 0}, Case{-1, -1}, Case{-37, -5}}) {
        drawList.sprtup = 0;
        DrawImg(3, 0, 0, c.frame);
        EXPECT_FLOAT_EQ(At(0).frame, static_cast<float>(c.recorded)) << c.frame;
    }
    // A slot never loaded has no frame count yet: it records frame 0 instead of dividing by zero.
    drawList.sprtup = 0;
    DrawImg(4, 0, 0, 9);
    EXPECT_FLOAT_EQ(At(0).frame, 0);
}

TEST_F(DrawListTest, OnlySlotsOneToNinetyNineAreDrawn) {
    drawList.imgD.fill(1);
    // Slots 0, 100 and -1 record nothing; slots 1 and 99 each record one.
    DrawImg(0, 0, 0, 0);
    DrawImg(100, 0, 0, 0);
    DrawImg(-1, 0, 0, 0);
    EXPECT_EQ(drawList.sprtup, 0);
    DrawImg(1, 0, 0, 0);
    DrawImg(99, 0, 0, 0);
    EXPECT_EQ(drawList.sprtup, 2);
}

TEST_F(DrawListTest, SkewTakesEffectThroughItsOwnRecords) {
    Rect(0, 0, 1, 1);
    SetSkew(0.5f, 0);
    Rect(0, 0, 1, 1);
    // The records are: rectangle, SetSkew's skew record, the skewed rectangle, and the skew record
    // with 0 that ResetDraw appends because a skew was in effect.
    ResetDraw();
    ASSERT_EQ(drawList.sprtup, 4);
    EXPECT_EQ(At(1).kind, kKindSkew);
    EXPECT_FLOAT_EQ(At(1).skewX, 0.5f);
    EXPECT_FLOAT_EQ(At(2).skewX, 0.5f);  // the rectangle carries the skew too
    EXPECT_EQ(At(3).kind, kKindSkew);
    EXPECT_FLOAT_EQ(At(3).skewX, 0);

    ResetDraw();  // no skew: nothing recorded
    EXPECT_EQ(drawList.sprtup, 4);
}

TEST_F(DrawListTest, SkewAtTheStartOfTheListIsRecordedOnlyBySetSkew) {
    // SetSkew records itself. With the list then emptied, ResetDraw appends nothing but still
    // clears the skew in the style.
    SetSkew(0, 0.25f);
    EXPECT_EQ(drawList.sprtup, 1);
    drawList.sprtup = 0;
    ResetDraw();  // an empty list needs no unskew record
    EXPECT_EQ(drawList.sprtup, 0);
    EXPECT_FLOAT_EQ(drawList.style[kStyleSkewY], 0);
}

TEST_F(DrawListTest, RecordingStopsAfter5001Records) {
    for (int i = 0; i < 6000; ++i) Rect(static_cast<float>(i), 0, 1, 1);
    EXPECT_EQ(drawList.sprtup, 5001);
    // Record 5000 holds x 5000, so the first 5001 rectangles are kept and the remaining 999 are
    // dropped.
    EXPECT_FLOAT_EQ(At(5000).x, 5000);
    SetSkew(1, 1);
    EXPECT_EQ(drawList.sprtup, 5001);
    EXPECT_FLOAT_EQ(drawList.style[kStyleSkewX], 1);  // the state still changes
}

TEST_F(DrawListTest, ColoursAreClamped) {
    // style[0] is alpha, clamped into 0..1. The three colours are clamped into 0..255, so 300
    // becomes 255 and -5 becomes 0.
    SetCol(300, -5, 30, 2);
    EXPECT_EQ((std::array<float, 4>{1, 255, 0, 30}),
              (std::array<float, 4>{drawList.style[0], drawList.style[1], drawList.style[2], drawList.style[3]}));
    Alpha(0.25f);
    // Passing kKeepAlpha or leaving out the alpha both keep the alpha that Alpha set.
    SetCol(10, 20, 30, kKeepAlpha);
    EXPECT_FLOAT_EQ(drawList.style[kStyleAlpha], 0.25f);
    SetCol(10, 20, 30);
    EXPECT_FLOAT_EQ(drawList.style[kStyleAlpha], 0.25f);
    Alpha(-1);
    EXPECT_FLOAT_EQ(drawList.style[kStyleAlpha], 0);
}

TEST_F(DrawListTest, InkAndInkRotColours) {
    struct Case {
        int n;
        float brightness, r, g, b;
    };
    // The ink colour is scaled by brightness and capped at 255: ink 9 at brightness 2 gives white.
    // Ink 12 gives the same grey as ink 0.
    for (Case c : {Case{2, 0.5f, 127.5f, 63.75f, 12.75f}, Case{0, 1, 76.5f, 76.5f, 76.5f}, Case{9, 2, 255, 255, 255},
                   Case{6, 1, 25.5f, 25.5f, 255}, Case{12, 1, 76.5f, 76.5f, 76.5f}}) {
        Ink(c.n, c.brightness);
        EXPECT_FLOAT_EQ(drawList.style[1], c.r) << c.n;
        EXPECT_FLOAT_EQ(drawList.style[2], c.g) << c.n;
        EXPECT_FLOAT_EQ(drawList.style[3], c.b) << c.n;
    }
    // At angle 0 and brightness 1, InkRot gives red 255 and 63.75 for both green and blue.
    InkRot(0, 1, 1);
    EXPECT_FLOAT_EQ(drawList.style[1], 255);
    EXPECT_NEAR(drawList.style[2], 63.75f, 1e-4);
    EXPECT_NEAR(drawList.style[3], 63.75f, 1e-4);
    InkRot(180, 1, 0.5f);  // red at its minimum, darkened below zero
    EXPECT_FLOAT_EQ(drawList.style[1], 0);
}

TEST_F(DrawListTest, ClearColourFadesTowardsItsTarget) {
    drawList.style[kStyleClearRed] = 0;
    drawList.style[kStyleClearGreen] = 255;
    drawList.style[kStyleClearBlue] = 0;
    // The target blue is clamped from 300 to 255, and the clear alpha is set to 1.
    SetCLSCol(255, 0, 300, 5);
    EXPECT_FLOAT_EQ(drawList.style[kStyleTargetBlue], 255);
    EXPECT_FLOAT_EQ(drawList.style[kStyleClearAlpha], 1);
    // Each ease moves a channel 1/16 of the way to its target: 0 + 255 / 16 = 15.9375 and 255 -
    // 15.9375 = 239.0625.
    EaseClearColour();
    EXPECT_FLOAT_EQ(drawList.style[kStyleClearRed], 15.9375f);
    EXPECT_FLOAT_EQ(drawList.style[kStyleClearGreen], 239.0625f);
    // After 200 more steps the remaining gap is 255 * (15/16)^201, which is far below 0.01.
    for (int i = 0; i < 200; ++i) EaseClearColour();
    EXPECT_NEAR(drawList.style[kStyleClearRed], 255, 0.01);
    EXPECT_NEAR(drawList.style[kStyleClearGreen], 0, 0.01);

    ResetDraw();  // the clear colour survives
    EXPECT_FLOAT_EQ(drawList.style[kStyleTargetRed], 255);
    // BGRot sets the target colour with the same numbers InkRot gives the ink at angle 0.
    BGRot(0, 1, 1);
    EXPECT_FLOAT_EQ(drawList.style[kStyleTargetRed], 255);
    EXPECT_NEAR(drawList.style[kStyleTargetGreen], 63.75f, 1e-4);
}

TEST_F(DrawListTest, BufferPublishesOnlyMoreThanFifteenRecords) {
    for (int i = 0; i < 15; ++i) Rect(static_cast<float>(i), 0, 1, 1);
    // With only 15 records, Buffer publishes nothing and leaves the recording list as it was.
    Buffer();
    EXPECT_EQ(drawList.bufferup, 0);
    EXPECT_EQ(drawList.sprtup, 15);

    Rect(15, 0, 1, 1);
    drawList.records[16].alpha = 42;  // the number after the last record goes along
    // The 16th record triggers publishing. Buffer copies one record past the last, publishes 16
    // and empties the recording list.
    Buffer();
    EXPECT_EQ(drawList.bufferup, 16);
    EXPECT_EQ(drawList.sprtup, 0);
    EXPECT_FLOAT_EQ(drawList.published[15].x, 15);
    EXPECT_FLOAT_EQ(drawList.published[16].alpha, 42);
}

TEST_F(DrawListTest, DiagnosticsLineShowsTheStatistics) {
    // The font is slot 99 with 128 frames, and debugMode 1 makes Buffer add the diagnostics line.
    drawList.font = 99;
    drawList.imgD[99] = 128;
    flow.debugMode = 1;
    stats.updatesPerSecond = 60;
    stats.rendersPerSecond = 59.9f;
    stats.recordsReplayed = 1234;
    SetRot(30);
    Buffer();
    // "Update 60 - Render 59 (1234 sprites)": 30 glyphs besides the spaces, published at once.
    ASSERT_EQ(drawList.bufferup, 30);
    const DrawRecord& first = drawList.published[0];
    // Glyph frames count from the space character. The line is drawn at half size and ignores the
    // rotation set by SetRot(30).
    EXPECT_FLOAT_EQ(first.frame, 'U' - 32);
    EXPECT_FLOAT_EQ(first.sizeX, 0.5f);
    EXPECT_FLOAT_EQ(first.rotation, 0);
    EXPECT_FLOAT_EQ(first.x, 16 + 12);
    EXPECT_FLOAT_EQ(first.y, static_cast<float>(view.jscrh - 26) + 11);
}

TEST_F(DrawListTest, VirtualScreenFollowsTheWindow) {
    struct Case {
        int width, height;
        float scale;
        int w, h;
    };
    // In landscape the scale is width / 800 and the virtual height is height / scale, truncated:
    // 768 / 1.7075 = 449.8 becomes 449. The portrait window 600x800 keeps scale 1 and a 600x800
    // virtual screen.
    for (Case c : {Case{640, 480, 0.8f, 800, 600}, Case{800, 600, 1, 800, 600}, Case{1280, 960, 1.6f, 800, 600},
                   Case{1920, 1080, 2.4f, 800, 450}, Case{1366, 768, 1.7075f, 800, 449},
                   Case{600, 800, 1, 600, 800}}) {
        Render(c.width, c.height);
        EXPECT_FLOAT_EQ(view.scale, c.scale) << c.width << "x" << c.height;
        EXPECT_EQ(view.jscrw, c.w) << c.width << "x" << c.height;
        EXPECT_EQ(view.jscrh, c.h) << c.width << "x" << c.height;
        EXPECT_EQ(view.realW, c.width);
        EXPECT_EQ(view.wRealH, c.height);
    }
    // Portrait shows from the render after the size changed.
    EXPECT_EQ(view.orientation, 0);
    Render(600, 800);
    EXPECT_EQ(view.orientation, 1);
}

TEST_F(DrawListTest, RenderReplaysAtMost4999Records) {
    // 5001 records are published, but the render replays only 4999 of them and lowers bufferup to
    // match.
    for (int i = 0; i < 5001; ++i) Rect(0, 0, 1, 1);
    Buffer();
    ASSERT_EQ(drawList.bufferup, 5001);
    Render(640, 480);
    EXPECT_EQ(drawList.bufferup, 4999);
    EXPECT_FLOAT_EQ(stats.recordsReplayed, 4999);
}

TEST_F(DrawListTest, RenderGuardsFrameCountsAndCountsRenders) {
    // The render replaces the negative frame count with 1 and slot 0's count of 0 with 1. Slot 120
    // lies outside slots 0 to 99 and is left alone.
    drawList.imgD[7] = -3;
    float before = stats.rendersSinceStart;
    Render(640, 480);
    EXPECT_EQ(drawList.imgD[7], 1);
    EXPECT_EQ(drawList.imgD[0], 1);
    EXPECT_EQ(drawList.imgD[120], 0);  // only slots 0-99
    EXPECT_FLOAT_EQ(stats.rendersSinceStart, before + 1);

    // After 1000 clock units, the 57 renders counted plus this one give 58 per second. The count
    // is then reset and the sample time moves to now.
    stats.renderSampleTime = 0;
    stats.rendersSinceSample = 57;
    clock_.now = 1000;
    Render(640, 480);
    EXPECT_FLOAT_EQ(stats.rendersPerSecond, 58);
    EXPECT_FLOAT_EQ(stats.rendersSinceSample, 0);
    EXPECT_FLOAT_EQ(stats.renderSampleTime, 1000);
}

TEST_F(DrawListTest, ScrollEasesTowardsItsAim) {
    // Each render moves the scroll by (position - aim) / speed: 100 / 8 = 12.5 leaves 87.5, and
    // -16 / 4 = -4 leaves -12.
    view.scrx = 100;
    view.aimx = 0;
    view.scry = -16;
    view.aimy = 0;
    view.scrollSpeedX = 8;
    view.scrollSpeedY = 4;
    Render(640, 480);
    EXPECT_FLOAT_EQ(view.scrollX, 12.5f);
    EXPECT_FLOAT_EQ(view.scrx, 87.5f);
    EXPECT_FLOAT_EQ(view.scrollY, -4);
    EXPECT_FLOAT_EQ(view.scry, -12);
}

TEST_F(DrawListTest, RstrPadsOnTheLeft) {
    struct Case {
        const char *text, *pad;
        int width;
        const char* expected;
    };
    // rstr keeps the rightmost width characters of the text with the pad repeated in front. "abab"
    // + "42" gives "bab42", a text longer than width loses its left end, and width 0 gives "".
    for (Case c : {Case{"7", "0", 3, "007"}, Case{"", ".", 4, "...."}, Case{"12345", " ", 3, "345"},
                   Case{"42", "ab", 5, "bab42"}, Case{"9", "0", 0, ""}})
        EXPECT_EQ(rstr(c.text, c.width, c.pad).ToUtf8(), c.expected) << c.text << " " << c.width;
}

}  // namespace
