// Textured drawing in a real window: premultiplied pixels, nearest filtering, frames and
// handles, pixels written and read back, and textures rebuilt after the window is re-created.
#include <gtest/gtest.h>

#include <vector>

#include "GameRun.h"
#include "RenderSupport.h"
#include "render/Graphics.h"
#include "render/drvGraphics.h"

using render_test::Rgb;
using render_test::Rgba;
using render_test::ToRgb;

namespace {

class SurfaceTest : public testing::Test {
protected:
    void SetUp() override {
        // Quadrants red, green, blue and half-transparent white.
        quads_ = dir_ / "quads.png";
        render_test::WritePng(quads_, 2, 2, [](int x, int y) {
            const Rgba colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};
            return colours[y * 2 + x];
        });
        // Two 16 x 8 frames side by side: left half red, right half blue; the second frame green.
        bars_ = dir_ / "bars.png";
        render_test::WritePng(bars_, 32, 8, [](int x, int) {
            if (x >= 16) return Rgba{0, 255, 0, 255};
            return x < 8 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
        });
    }
    void DrawQuads(graphics::drvSurface& surface) {
        window_.Begin();
        window_.Device().Cls(0, 0, 0);
        window_.Device().SetMatrix(50, 0, 0, 50, 0, 0);
        window_.Device().DrawSurface(surface, 0, 0);
        window_.End();
    }
    Rgb PixelAt(int x, int y) { return ToRgb(window_.Pixel(x, y)); }
    void ExpectQuads() {
        EXPECT_EQ(PixelAt(25, 25), (Rgb{255, 0, 0}));
        EXPECT_EQ(PixelAt(49, 49), (Rgb{255, 0, 0}));  // nearest filtering: no blending at the edge
        EXPECT_EQ(PixelAt(75, 25), (Rgb{0, 255, 0}));
        EXPECT_EQ(PixelAt(25, 75), (Rgb{0, 0, 255}));
        EXPECT_TRUE(render_test::Near(PixelAt(50, 50), {128, 128, 128})) << PixelAt(50, 50);
        EXPECT_EQ(PixelAt(120, 25), (Rgb{0, 0, 0}));
    }

    testing_support::TempDir dir_;
    std::filesystem::path quads_, bars_;
    render_test::TestWindow window_;
};

TEST_F(SurfaceTest, TexturesShowPremultipliedPixels) {
    std::shared_ptr<graphics::drvSurface> surface = window_.Device().LoadSurface(rt::String(quads_.string()));
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->Seq(), graphics::GraphicsContextSeq());
    DrawQuads(*surface);
    ExpectQuads();
}

TEST_F(SurfaceTest, TexturesAreRebuiltAfterTheWindowIsRecreated) {
    std::shared_ptr<graphics::drvSurface> surface = window_.Device().LoadSurface(rt::String(quads_.string()));
    ASSERT_TRUE(surface);
    DrawQuads(*surface);
    int before = graphics::GraphicsContextSeq();
    window_.Recreate(800, 600);
    EXPECT_EQ(graphics::GraphicsContextSeq(), before + 1);
    EXPECT_NE(surface->Seq(), graphics::GraphicsContextSeq());
    DrawQuads(*surface);
    EXPECT_EQ(surface->Seq(), graphics::GraphicsContextSeq());
    ExpectQuads();
    EXPECT_EQ(window_.Device().Height(), 600);
}

TEST_F(SurfaceTest, FramesDrawAroundTheirHandle) {
    std::shared_ptr<graphics::Image> image =
        graphics::LoadImage(rt::String(bars_.string()), 16, 8, 2, graphics::Image::CenterHandle);
    ASSERT_TRUE(image);
    window_.Begin();
    window_.Device().Cls(0, 0, 0);
    graphics::DrawImage(*image, 100, 100, 0);
    graphics::DrawImage(*image, 200, 100, 1);
    // Turned a quarter counter-clockwise and doubled: the blue right half points up.
    graphics::DrawImage(*image, 300, 100, 90, 2, 2, 0);
    window_.End();
    EXPECT_EQ(PixelAt(93, 97), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelAt(106, 103), (Rgb{0, 0, 255}));
    EXPECT_EQ(PixelAt(91, 100), (Rgb{0, 0, 0}));
    EXPECT_EQ(PixelAt(200, 100), (Rgb{0, 255, 0}));
    EXPECT_EQ(PixelAt(300, 85), (Rgb{0, 0, 255}));
    EXPECT_EQ(PixelAt(300, 114), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelAt(310, 100), (Rgb{0, 0, 0}));
}

TEST_F(SurfaceTest, PixelsWrittenAreReadBack) {
    graphics::drvGraphics& gfx = window_.Device();
    std::shared_ptr<graphics::drvSurface> surface = gfx.CreateSurface(4, 4);
    const std::vector<std::uint32_t> pixels{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080, 0x80FFFFFF};
    // Two rows of two from a source with a pitch of 3.
    gfx.WritePixels2(*surface, pixels, 1, 1, 2, 2, 0, 3);
    EXPECT_EQ(surface->Data()[(1 * 4 + 1) * 4], 255);
    window_.Begin();
    gfx.Cls(0, 0, 0);
    gfx.SetMatrix(10, 0, 0, 10, 0, 0);
    gfx.DrawSurface(*surface, 0, 0);
    window_.End();
    std::vector<std::uint32_t> read(2 * 3, 0);
    gfx.ReadPixels(read, 19, 19, 2, 2, 1, 3);
    EXPECT_EQ(read, (std::vector<std::uint32_t>{0, 0xFFFF0000, 0xFF00FF00, 0, 0xFF808080, 0xFF808080}));
    EXPECT_EQ(ToRgb(window_.Pixel(25, 15)), (Rgb{0, 255, 0}));
    EXPECT_EQ(ToRgb(window_.Pixel(25, 25)), (Rgb{128, 128, 128}));
    EXPECT_EQ(ToRgb(window_.Pixel(5, 5)), (Rgb{0, 0, 0}));  // never written: transparent
    // Rows that would run past the buffer are refused instead of overrunning it.
    std::vector<std::uint32_t> small(3, 7);
    gfx.ReadPixels(small, 0, 0, 2, 2, 0, 2);
    EXPECT_EQ(small, (std::vector<std::uint32_t>{7, 7, 7}));
}

}  // namespace
