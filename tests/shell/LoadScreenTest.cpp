// The loading screen: its stages fill the image slots from the data folder, the logo giving way
// to the menu's sheet at the end, and its picture is the sand-coloured backdrop, the falling logo
// tiles and the "Loading" text.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "GameRun.h"
#include "GameState.h"
#include "RenderSupport.h"
#include "io/Files.h"
#include "kit/Draw.h"
#include "kit/State.h"
#include "render/Graphics.h"
#include "render/Image.h"
#include "render/drvGraphics.h"
#include "shell/HostPorts.h"
#include "shell/LoadScreen.h"

using namespace yorv;
using render_test::Rgba;
using testing_support::ResetState;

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
        InstallPorts({.draw = &sink_});
        ResetState(flow);
        ResetState(drawList);
        ResetState(view);
        flow.gameNum = 514;
    }
    void TearDown() override {
        InstallPorts({});
        graphics::SetGraphicsDevice(nullptr);
    }
    // One update's worth of the loading screen.
    void Step() {
        drawList.sprtup = 0;
        ResetDraw();
        LoadScreen();
    }
    static const DrawRecord& Record(int k) { return drawList.records[static_cast<size_t>(k)]; }
    const graphics::Image* Image(int slot) const { return sink_.Image(slot); }

    testing_support::TempDir dir_;
    graphics::drvGraphics device_{640, 480};
    RendererSink sink_;
};

TEST_F(LoadScreenTest, SixtyOneStagesFillTheSlots) {
    render_test::WritePng(dir_.Path() / "data/514/menu.png", 2048, 2048, [](int, int) { return Rgba{1, 2, 3, 255}; });
    int updates = 0;
    while (flow.loader > 0 && updates < 100) {
        Step();
        ++updates;
        if (flow.loader == 60) {
            // The logo's last frame: one picture cut two ways, and no menu sheet yet.
            ASSERT_TRUE(Image(95) && Image(96));
            EXPECT_EQ(Image(95)->FrameCount(), 1024);
            EXPECT_TRUE(Image(96)->Flags() & graphics::Image::WholeSurface);
            EXPECT_EQ(Image(95)->Surface(), Image(96)->Surface());
            EXPECT_FALSE(Image(68));
        }
        if (flow.loader == 61) {
            // A frame without the logo, its pictures released, before the menu sheet is loaded.
            EXPECT_FALSE(Image(95) || Image(96));
            for (int k = 0; k < drawList.sprtup; ++k) EXPECT_NE(Record(k).slot, 95) << k;
            EXPECT_FALSE(Image(68));
        }
    }
    EXPECT_EQ(updates, 61);
    EXPECT_EQ(player.settings[kSetLoadingStarted], 1);
    EXPECT_EQ(drawList.font, 99);
    ASSERT_TRUE(Image(99));
    EXPECT_EQ(Image(99)->FrameCount(), 128);
    EXPECT_EQ(drawList.imgD[99], 128);
    EXPECT_FALSE(Image(95) || Image(96));
    EXPECT_EQ(drawList.imgD[95], 0);
    ASSERT_TRUE(Image(68));
    EXPECT_EQ(Image(68)->FrameCount(), 4);
    ASSERT_TRUE(Image(1));
    EXPECT_EQ(Image(1)->FrameCount(), 49);
    EXPECT_FLOAT_EQ(Image(1)->HandleX(), 18);
    // A missing file leaves its slot empty, its frame grid still set.
    EXPECT_FALSE(Image(81));
    EXPECT_EQ(drawList.imgD[81], 49);
    EXPECT_FLOAT_EQ(drawList.imgW[81], 68);
}

TEST_F(LoadScreenTest, LogoTilesFallIntoPlace) {
    Step();
    EXPECT_EQ(flow.loader, 2);
    EXPECT_EQ(drawList.sprtup, 1 + 13);  // backdrop and "...Loading..." before the tiles show
    Step();
    EXPECT_EQ(drawList.sprtup, 1 + 1024 + 15);
    Step();
    ASSERT_EQ(flow.loader, 4);
    // Backdrop, 1024 tiles, then "Loading" with one dot on each side.
    ASSERT_EQ(drawList.sprtup, 1 + 1024 + 9);
    const DrawRecord& backdrop = Record(0);
    EXPECT_EQ(backdrop.kind, kKindRect);
    EXPECT_EQ((std::array<float, 4>{backdrop.red, backdrop.green, backdrop.blue, backdrop.x}),
              (std::array<float, 4>{180, 160, 120, -128}));
    EXPECT_FLOAT_EQ(backdrop.width, 800 + 256);

    // Column 2, row 5 is record 1 + 2 * 32 + 5 and shows frame 2 + 32 * 5.
    const DrawRecord& tile = Record(1 + 2 * 32 + 5);
    EXPECT_EQ(tile.slot, 95);
    EXPECT_EQ(tile.frame, 2 + 32 * 5);
    EXPECT_FLOAT_EQ(tile.sizeX, 0.5f);
    EXPECT_FLOAT_EQ(tile.x, 2 * 15.99f + (400 - 239.85f));
    float height = 30 - (5 - 0.3f * 2) * 0.25f - 4;
    EXPECT_FLOAT_EQ(tile.y, 5 * 15.99f + (300 - 239.85f) - 5 * height * height);

    while (flow.loader < 34) Step();
    for (int k = 1; k <= 1024; ++k) {
        int c = (k - 1) / 32, r = (k - 1) % 32;
        EXPECT_FLOAT_EQ(Record(k).y, static_cast<float>(r) * 15.99f + (300 - 239.85f)) << c << "," << r;
    }
}

TEST_F(LoadScreenTest, DotsCycleAroundLoading) {
    std::vector<int> glyphs;
    for (int i = 0; i < 6; ++i) {
        Step();
        int tiles = flow.loader > 2 ? 1024 : 0;
        glyphs.push_back(drawList.sprtup - 1 - tiles - 7);  // the dots on both sides
    }
    // Stages 2 to 7 show 3, 4, 1, 2, 3, 4 dots on each side.
    EXPECT_EQ(glyphs, (std::vector<int>{6, 8, 2, 4, 6, 8}));
}

}  // namespace
