// The loading screen: its stages fill the image slots from the data folder, and its picture is
// the sand-coloured backdrop, the falling logo tiles and the "Loading" text.
#include <gtest/gtest.h>

#include "GameRun.h"
#include "RenderSupport.h"
#include "kit/Draw.h"
#include "kit/State.h"
#include "io/Files.h"
#include "render/Image.h"
#include "render/drvGraphics.h"
#include "render/Graphics.h"

using namespace yorv;
using render_test::Rgba;

namespace {

class LoadScreenTest : public testing::Test {
protected:
    void SetUp() override {
        // The game's font, the logo and the play sheet; every other asset is missing.
        std::filesystem::path data = dir_.Path() / "data";
        render_test::WritePng(data / "common/bandwidth.png", 1024, 512, [](int, int) { return Rgba{255, 255, 255, 255}; });
        render_test::WritePng(data / "common/YORVLogo.png", 1024, 1024, [](int, int) { return Rgba{0, 0, 0, 255}; });
        render_test::WritePng(data / "514/gfx.png", 252, 252, [](int, int) { return Rgba{9, 9, 9, 255}; });
        io::SetAppDir(rt::String(dir_.Path().string()));
        graphics::SetGraphicsDevice(&device_);
        YORV_GameNum = 514;
        YORV_Loader = 1;
        YORV_Font = 0;
        YORV_Img.fill(nullptr);
        YORV_ImgD.fill(0);
        jscrw = 800;
        jscrh = 600;
    }
    void TearDown() override {
        graphics::SetGraphicsDevice(nullptr);
        YORV_Img.fill(nullptr);
        YORV_Font = 0;
        YORV_Loader = 1;
    }
    // One update's worth of the loading screen.
    void Step() {
        Sprtup = 0;
        ResetDraw();
        LoadScreen();
    }
    static const float* Record(int k) { return &YORV_Draw[static_cast<size_t>(k * kRecordFloats)]; }

    testing_support::TempDir dir_;
    render_test::ClockHost clock_;
    graphics::drvGraphics device_{640, 480};
};

TEST_F(LoadScreenTest, SixtyOneStagesFillTheSlots) {
    int updates = 0;
    while (YORV_Loader > 0 && updates < 100) {
        Step();
        ++updates;
    }
    EXPECT_EQ(updates, 61);
    EXPECT_EQ(YORV_Set[100], 1);
    EXPECT_EQ(YORV_Font, 99);
    ASSERT_TRUE(YORV_Img[99]);
    EXPECT_EQ(YORV_Img[99]->FrameCount(), 128);
    EXPECT_EQ(YORV_ImgD[99], 128);
    ASSERT_TRUE(YORV_Img[95]);
    EXPECT_EQ(YORV_Img[95]->FrameCount(), 1024);
    ASSERT_TRUE(YORV_Img[96]);
    EXPECT_TRUE(YORV_Img[96]->Flags() & graphics::Image::WholeSurface);
    ASSERT_TRUE(YORV_Img[1]);
    EXPECT_EQ(YORV_Img[1]->FrameCount(), 49);
    EXPECT_FLOAT_EQ(YORV_Img[1]->HandleX(), 18);
    // A missing file leaves its slot empty, its frame grid still set.
    EXPECT_FALSE(YORV_Img[68]);
    EXPECT_EQ(YORV_ImgD[68], 4);
    EXPECT_FLOAT_EQ(YORV_ImgW[68], 1024);
    EXPECT_EQ(YORV_ImgD[81], 49);
}

TEST_F(LoadScreenTest, LogoTilesFallIntoPlace) {
    Step();
    EXPECT_EQ(YORV_Loader, 2);
    EXPECT_EQ(Sprtup, 1 + 13);  // backdrop and "...Loading..." before the tiles show
    Step();
    EXPECT_EQ(Sprtup, 1 + 1024 + 15);
    Step();
    ASSERT_EQ(YORV_Loader, 4);
    // Backdrop, 1024 tiles, then "Loading" with one dot on each side.
    ASSERT_EQ(Sprtup, 1 + 1024 + 9);
    const float* backdrop = Record(0);
    EXPECT_EQ(backdrop[kRecordKind], kKindRect);
    EXPECT_EQ((std::array<float, 4>{backdrop[1], backdrop[2], backdrop[3], backdrop[11]}),
              (std::array<float, 4>{180, 160, 120, -128}));
    EXPECT_FLOAT_EQ(backdrop[13], 800 + 256);

    // Column 2, row 5 is record 1 + 2 * 32 + 5 and shows frame 2 + 32 * 5.
    const float* tile = Record(1 + 2 * 32 + 5);
    EXPECT_EQ(tile[kRecordSlot], 95);
    EXPECT_EQ(tile[13], 2 + 32 * 5);
    EXPECT_FLOAT_EQ(tile[kStyleSizeX], 0.5f);
    EXPECT_FLOAT_EQ(tile[11], 2 * 15.99f + (400 - 239.85f));
    float height = 30 - (5 - 0.3f * 2) * 0.25f - 4;
    EXPECT_FLOAT_EQ(tile[12], 5 * 15.99f + (300 - 239.85f) - 5 * height * height);

    while (YORV_Loader < 34) Step();
    for (int k = 1; k <= 1024; ++k) {
        int c = (k - 1) / 32, r = (k - 1) % 32;
        EXPECT_FLOAT_EQ(Record(k)[12], static_cast<float>(r) * 15.99f + (300 - 239.85f)) << c << "," << r;
    }
}

TEST_F(LoadScreenTest, DotsCycleAroundLoading) {
    std::vector<int> glyphs;
    for (int i = 0; i < 6; ++i) {
        Step();
        int tiles = YORV_Loader > 2 ? 1024 : 0;
        glyphs.push_back(Sprtup - 1 - tiles - 7);  // the dots on both sides
    }
    // Stages 2 to 7 show 3, 4, 1, 2, 3, 4 dots on each side.
    EXPECT_EQ(glyphs, (std::vector<int>{6, 8, 2, 4, 6, 8}));
}

}  // namespace
