// A test scene recorded through the drawing helpers, published and replayed by the game's render
// onto a real 640 x 480 window (virtual screen 800 x 600, 0.8 pixels per unit); the picture is
// read back and checked at known points.
#include <gtest/gtest.h>

#include "GameRun.h"
#include "GameState.h"
#include "RenderSupport.h"
#include "io/Files.h"
#include "kit/Draw.h"
#include "kit/State.h"
#include "render/Graphics.h"
#include "shell/HostPorts.h"

using namespace yorv;
using testing_support::ResetState;
using render_test::Rgb;
using render_test::Rgba;

namespace {

// Each test gets a fresh temporary data folder, drawing state reset and a real 640 x 480 window
// whose pixels are read back after RenderWorld.
class SceneTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::path data = dir_.Path() / "data";
        // Frame 0 yellow, frame 1 cyan.
        render_test::WritePng(data / "514/sheet.png", 64, 32,
                              [](int x, int) { return x < 32 ? Rgba{255, 255, 0, 255} : Rgba{0, 255, 255, 255}; });
        // A bar, red on the left and blue on the right.
        render_test::WritePng(data / "514/bar.png", 32, 8,
                              [](int x, int) { return x < 16 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255}; });
        // A font sheet whose glyphs are white 16 x 16 squares in the middle of their 64 x 64 cells.
        render_test::WritePng(data / "common/bandwidth.png", 1024, 512, [](int x, int y) {
            // The sheet is 16 cells of 64 pixels across, so pixel (130, 70) falls in cell 1 * 16 +
            // 2 = 18.
            int frame = y / 64 * 16 + x / 64;
            bool square = x % 64 >= 24 && x % 64 < 40 && y % 64 >= 24 && y % 64 < 40;
            // Only cells 1 to 94 hold a square; cell 0 and those past 94 stay transparent.
            return square && frame >= 1 && frame <= 94 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 0};
        });
        // The images were written under data/514, the number put into flow.gameNum below before
        // the loads.
        io::SetAppDir(rt::String(dir_.Path().string()));
        InstallPorts({.draw = &sink_});
        ResetState(flow);
        ResetState(player);
        ResetState(drawList);
        ResetState(view);
        flow.gameNum = 514;
        LoadImg(2, "sheet", 32, 32, 2);
        LoadImg(3, "bar", 32, 8, 1);
        LoadFont(99, "bandwidth");
        // Starts every test from the default colour, size, rotation and skew.
        ResetDraw();
    }
    void TearDown() override { InstallPorts({}); }
    // The alpha goes only through SetCLSCol; the three colour channels are also written straight
    // into drawList.style's clear entries.
    void SetClear(int r, int g, int b, float a) {
        SetCLSCol(r, g, b, a);
        drawList.style[kStyleClearRed] = static_cast<float>(r);
        drawList.style[kStyleClearGreen] = static_cast<float>(g);
        drawList.style[kStyleClearBlue] = static_cast<float>(b);
    }
    // The window's size is passed to RenderWorld, which sets view.scale from it; paused is
    // forwarded too.
    void Render(bool paused = false) {
        window_.Begin();
        RenderWorld(width_, height_, paused);
        window_.End();
    }
    Rgb PixelAt(int x, int y) { return render_test::ToRgb(window_.Pixel(x, y)); }

    testing_support::TempDir dir_;
    render_test::TestWindow window_;
    int width_ = 640, height_ = 480;
    RendererSink sink_;
};

// Each ResetDraw stops a size, rotation or skew from reaching the shapes recorded after it.
void RecordScene() {
    SetCol(255, 0, 0);
    Rect(100, 100, 50, 20, 1, 1);
    SetCol(0, 255, 0, 0.5f);
    Rect(200, 100, 50, 50);
    ResetDraw();
    SetSize(2);
    // The sheet has two frames, so frame 3 shows frame 1 (3 mod 2), the cyan one.
    DrawImg(2, 400, 300, 3);  // frame 1
    ResetDraw();
    SetRot(90);
    DrawImg(3, 600, 300, 0);
    ResetDraw();
    SetCol(255, 255, 0);
    Triangle(500, 100, 600, 100, 500, 200);
    SetCol(255, 0, 255);
    Line(0, 500, 800, 500);
    ResetDraw();
    Text(100, 400, "H");
    SetSkew(0.1f, 0);
    SetCol(0, 255, 255);
    Rect(600, 400, 40, 40);
    ResetDraw();
    SetCol(128, 128, 128);
    Rect(700, 550, 20, 20);
    for (int i = 0; i < 8; ++i) Rect(static_cast<float>(10 + i * 20), 580, 10, 10);
}

TEST_F(SceneTest, RecordedSceneAppearsInPlace) {
    SetClear(0, 0, 64, 1);
    RecordScene();
    Buffer();
    // Buffer publishes the recorded list; the test counts 19 records in it.
    ASSERT_EQ(drawList.bufferup, 19);
    Render();
    EXPECT_FLOAT_EQ(view.scale, 0.8f);
    EXPECT_EQ(view.jscrw, 800);
    const Rgb background{0, 0, 64};
    struct Fact {
        int x, y;
        Rgb colour;
        const char* what;
    };
    // Pixel = unit * 0.8: the red rectangle centred on (100, 100) covers (80, 80). Green at alpha
    // 0.5 over the (0, 0, 64) background gives (0, 127, 32). The doubled 32-unit frame spans 64
    // units, 51.2 pixels centred on (320, 240), so 344 lies inside and 348 outside.
    const Fact facts[] = {
        {80, 80, {255, 0, 0}, "centred rectangle"},
        {55, 80, background, "left of the rectangle"},
        {80, 92, background, "below the rectangle"},
        {180, 100, {0, 127, 32}, "half-transparent rectangle"},
        {320, 240, {0, 255, 255}, "frame 1, doubled"},
        {344, 264, {0, 255, 255}, "corner of the doubled frame"},
        {348, 240, background, "right of the doubled frame"},
        {480, 233, {0, 0, 255}, "turned bar, blue half up"},
        {480, 247, {255, 0, 0}, "turned bar, red half down"},
        {487, 240, background, "beside the turned bar"},
        {410, 90, {255, 255, 0}, "triangle"},
        {470, 150, background, "beyond the triangle's slope"},
        {100, 400, {255, 0, 255}, "line"},
        {100, 403, background, "below the line"},
        {99, 337, {255, 255, 255}, "glyph of H"},
        {108, 337, background, "beside the glyph"},
        {550, 336, {0, 255, 255}, "skewed rectangle"},
        {500, 336, background, "where the unskewed rectangle would be"},
        {568, 448, {128, 128, 128}, "rectangle after the skew was reset"},
        {12, 468, {128, 128, 128}, "first small rectangle"},
    };
    for (const Fact& fact : facts) {
        Rgb actual = PixelAt(fact.x, fact.y);
        EXPECT_TRUE(render_test::Near(actual, fact.colour)) << fact.what << ": " << actual;
    }
    // Every published record was replayed once.
    EXPECT_FLOAT_EQ(stats.recordsReplayed, 19);
}

TEST_F(SceneTest, RenderReplaysThePublishedListUntilTheNextOne) {
    SetClear(0, 0, 64, 1);
    RecordScene();
    Buffer();
    Render();
    // An update that records too little publishes nothing: the picture stays.
    drawList.sprtup = 0;
    Rect(0, 0, 800, 600);
    Buffer();
    Render();
    EXPECT_EQ(PixelAt(80, 80), (Rgb{255, 0, 0}));
}

TEST_F(SceneTest, EmptySlotsAndMissingFramesDrawNothing) {
    SetClear(0, 0, 64, 1);
    // Eight draws from the empty slot and eight negative frames still count as records, 17 with
    // the one real draw.
    drawList.imgD[7] = 4;  // its file was missing: the slot holds no image
    for (int i = 0; i < 8; ++i) DrawImg(7, 400, 300, i);
    for (int i = 0; i < 8; ++i) DrawImg(2, 400, 300, -1 - 2 * i);  // frame -1: the remainder keeps the sign
    DrawImg(2, 100, 100, 0);
    Buffer();
    ASSERT_EQ(drawList.bufferup, 17);
    Render();
    EXPECT_EQ(PixelAt(320, 240), (Rgb{0, 0, 64}));
    // Frame 0 of the sheet, yellow, drawn centred on (100, 100), shows at (80, 80).
    EXPECT_EQ(PixelAt(80, 80), (Rgb{255, 255, 0}));
}

TEST_F(SceneTest, ClearColourAlphaLeavesTrailsAndPauseClearsBlack) {
    SetClear(200, 0, 0, 1);
    Render();
    EXPECT_EQ(PixelAt(5, 5), (Rgb{200, 0, 0}));
    SetClear(0, 0, 200, 0.2f);
    Render();
    // A clear at alpha 0.2 blends over the previous red: 200 * 0.8 = 160 red, 200 * 0.2 = 40 blue.
    EXPECT_TRUE(render_test::Near(PixelAt(5, 5), {160, 0, 40})) << PixelAt(5, 5);
    // The paused render clears to black whatever clear colour is set.
    Render(true);
    EXPECT_EQ(PixelAt(5, 5), (Rgb{0, 0, 0}));
}

TEST_F(SceneTest, OverscanShrinksAndCentresTheVirtualScreen) {
    SetClear(0, 0, 64, 1);
    player.settings[kSetOverscan] = 10;
    SetCol(255, 0, 0);
    // Sixteen full-screen rectangles; a single one would not be published.
    for (int i = 0; i < 16; ++i) Rect(0, 0, 800, 600);
    Buffer();
    Render();
    // 0.8 pixels per unit shrunk by 20/101: the screen spans 64 to 577 across, 48 to 433 down.
    EXPECT_EQ(PixelAt(66, 240), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelAt(575, 431), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelAt(62, 240), (Rgb{0, 0, 64}));
    EXPECT_EQ(PixelAt(320, 46), (Rgb{0, 0, 64}));
    EXPECT_EQ(PixelAt(579, 240), (Rgb{0, 0, 64}));
    EXPECT_EQ(PixelAt(320, 435), (Rgb{0, 0, 64}));
}

// Recreating the window at 800 x 600 makes the scale 1 and maps the same units to new pixels.
TEST_F(SceneTest, ImagesStillDrawAfterTheWindowIsRecreated) {
    SetClear(0, 0, 64, 1);
    RecordScene();
    Buffer();
    Render();
    window_.Recreate(800, 600);
    width_ = 800;
    height_ = 600;
    Render();
    EXPECT_FLOAT_EQ(view.scale, 1);
    EXPECT_EQ(PixelAt(400, 300), (Rgb{0, 255, 255}));
    // The glyph seen at (99, 337) in the smaller window is at units (123.75, 421.25), so (124,
    // 422) at scale 1; likewise the bar's blue half at pixel row 233 lies at unit 291.25.
    EXPECT_EQ(PixelAt(124, 422), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(600, 292), (Rgb{0, 0, 255}));
}

}  // namespace
