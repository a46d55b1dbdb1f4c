// Textured drawing in a real window: premultiplied pixels, nearest filtering, grey pictures kept
// narrower, frames and handles, pixels written and read back, and textures rebuilt after the
// window is re-created, for every picture of the game.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GameRun.h"
#include "RenderSupport.h"
#include "render/Graphics.h"
#include "render/drvGraphics.h"

using render_test::Rgb;
using render_test::Rgba;
using render_test::ToRgb;

namespace {

// Before each test the fixture writes two small PNGs into a temporary folder, then loads them
// through a real window's drawing interface and checks the pixels read back. DrawQuads draws a
// surface in a frame of its own over black at 50× scale, so each texel of the 2 × 2 picture covers
// a 50 × 50 block, and ExpectQuads checks those blocks. Tests that recreate the window advance
// GraphicsContextSeq. A surface whose Seq lags behind is rebuilt on its next draw, and its Seq
// then matches again.
class SurfaceTest : public testing::Test {
protected:
    void SetUp() override {
        // Quadrants red, green, blue and half-transparent white.
        quads_ = dir_ / "quads.png";
        render_test::WritePng(quads_, 2, 2, [](int x, int y) {
            // Indexed by y·2 + x: (0, 0) is red, (1, 0) green, (0, 1) blue and (1, 1) white at
            // alpha 128.
            const Rgba colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};
            return colours[y * 2 + x];
        });
        // Two 16 x 8 frames side by side: left half red, right half blue; the second frame green.
        bars_ = dir_ / "bars.png";
        // Columns 0..7 are red, 8..15 blue and 16..31 green.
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
        // White at alpha 128 premultiplies to 255·128/255 = 128 over black; Near absorbs rounding.
        EXPECT_TRUE(render_test::Near(PixelAt(50, 50), {128, 128, 128})) << PixelAt(50, 50);
        // The picture covers only x 0..99 at this scale.
        EXPECT_EQ(PixelAt(120, 25), (Rgb{0, 0, 0}));
    }

    testing_support::TempDir dir_;
    std::filesystem::path quads_, bars_;
    render_test::TestWindow window_;
};

TEST_F(SurfaceTest, TexturesShowPremultipliedPixels) {
    std::shared_ptr<graphics::drvSurface> surface = window_.Device().LoadSurface(rt::String(quads_.string()));
    ASSERT_TRUE(surface);
    // A freshly loaded surface carries the current context number.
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
    // Recreate advances the context by one, leaving the surface stale until it is drawn again.
    EXPECT_NE(surface->Seq(), graphics::GraphicsContextSeq());
    DrawQuads(*surface);
    // The draw rebuilt the texture and stamped it with the new context.
    EXPECT_EQ(surface->Seq(), graphics::GraphicsContextSeq());
    ExpectQuads();
    // The device follows the new window's height.
    EXPECT_EQ(window_.Device().Height(), 600);
}

// Every picture of the game's data folder drawn at its own size, a window-full at a time, shows
// exactly its premultiplied pixels over black, before and after the window is re-created.
TEST_F(SurfaceTest, EveryGamePictureIsRestoredAfterTheWindowIsRecreated) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(testing_support::GameExecutable().parent_path() / "data"))
        if (entry.path().extension() == ".png") files.push_back(entry.path());
    // Sorting keeps the order stable from run to run.
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 15u);
    std::vector<std::shared_ptr<graphics::drvSurface>> surfaces;
    for (const auto& file : files) {
        surfaces.push_back(window_.Device().LoadSurface(rt::String(file.string())));
        ASSERT_TRUE(surfaces.back()) << file;
    }
    auto expectPictures = [&](const char* when) {
        for (size_t i = 0; i < files.size(); ++i) {
            int w = 0, h = 0, components = 0;
            stbi_uc* rgba = stbi_load(files[i].c_str(), &w, &h, &components, 4);
            ASSERT_TRUE(rgba) << files[i];
            long wrong = 0;
            std::string first;
            std::vector<std::uint32_t> shown(640 * 480);
            // Pictures larger than the window are checked a window at a time; a 1000 × 700 picture
            // takes tiles 640 and 360 wide and 480 and 220 tall.
            for (int ty = 0; ty < h; ty += 480) {
                for (int tx = 0; tx < w; tx += 640) {
                    int tw = std::min(640, w - tx), th = std::min(480, h - ty);
                    window_.Begin();
                    window_.Device().Cls(0, 0, 0);
                    window_.Device().DrawSurface2(*surfaces[i], 0, 0, static_cast<float>(tx), static_cast<float>(ty),
                                                  static_cast<float>(tw), static_cast<float>(th));
                    window_.End();
                    // With offset 0 and a pitch of 640, row y of the tile lands at index y·640.
                    window_.Device().ReadPixels(shown, 0, 0, tw, th, 0, 640);
                    for (int y = 0; y < th; ++y) {
                        for (int x = 0; x < tw; ++x) {
                            const stbi_uc* p = rgba + (static_cast<size_t>(ty + y) * w + tx + x) * 4;
                            // Premultiplied with integer truncation: (200, 100, 0, 128) gives
                            // 200·128/255 = 100 and 100·128/255 = 50. No tolerance is allowed
                            // here.
                            Rgb expected{p[0] * p[3] / 255, p[1] * p[3] / 255, p[2] * p[3] / 255};
                            Rgb actual = ToRgb(shown[static_cast<size_t>(y) * 640 + x]);
                            if (actual == expected) continue;
                            // All mismatches are counted, but only the first one's position is
                            // kept for the message.
                            if (wrong++ == 0)
                                first = "(" + std::to_string(tx + x) + ", " + std::to_string(ty + y) + ")";
                        }
                    }
                }
            }
            stbi_image_free(rgba);
            EXPECT_EQ(wrong, 0) << files[i] << " " << when << ", first at " << first;
        }
    };
    expectPictures("when loaded");
    // Same size as before, so only the new context is under test.
    window_.Recreate(640, 480);
    expectPictures("after the window was re-created");
}

// Grey pictures are kept as luminance and alpha or as intensity alone; they draw, tinted like any
// other, exactly as their RGBA pixels would.
TEST_F(SurfaceTest, NarrowTexturesDrawAsTheirPictures) {
    using Storage = graphics::drvSurface::Storage;
    struct Case {
        const char* name;
        int components;
        std::vector<unsigned char> pixels;  // two pixels
        Storage stored;
    };
    // Each case gives the storage the loader is expected to choose for its two pixels.
    const Case cases[] = {
        {"glow", 4, {255, 255, 255, 200, 0, 0, 0, 0}, Storage::Intensity},
        {"shade", 4, {200, 200, 200, 255, 60, 60, 60, 128}, Storage::LuminanceAlpha},
        {"grey_alpha", 2, {200, 51, 90, 255}, Storage::LuminanceAlpha},
        {"grey", 1, {77, 200}, Storage::AsDecoded},
        {"colour", 4, {255, 128, 10, 128, 10, 200, 30, 255}, Storage::AsDecoded},
    };
    for (const Case& c : cases) {
        std::filesystem::path file = dir_ / (std::string(c.name) + ".png");
        // Each row is 2 · components bytes long.
        ASSERT_TRUE(stbi_write_png(file.c_str(), 2, 1, c.components, c.pixels.data(), 2 * c.components));
        std::shared_ptr<graphics::drvSurface> surface = window_.Device().LoadSurface(rt::String(file.string()));
        ASSERT_TRUE(surface) << c.name;
        EXPECT_EQ(surface->Stored(), c.stored) << c.name;
        window_.Begin();
        window_.Device().Cls(0, 0, 0);
        // The tint keeps red, roughly halves green and quarters blue.
        window_.Device().SetColor(255, 128, 64);
        window_.Device().SetMatrix(10, 0, 0, 10, 0, 0);
        window_.Device().DrawSurface(*surface, 0, 0);
        window_.End();
        for (int i = 0; i < 2; ++i) {
            const unsigned char* p = c.pixels.data() + i * c.components;
            int grey = c.components <= 2;
            int alpha = c.components % 2 == 0 ? p[c.components - 1] : 255;
            Rgb rgb{p[0], p[grey ? 0 : 1], p[grey ? 0 : 2]};
            // For shade's second pixel (60, 60, 60, 128): r = 60·128/255 = 30, g = 30·128/255 =
            // 15, b = 30·64/255 = 7.
            Rgb expected{rgb.r * alpha / 255, rgb.g * alpha / 255 * 128 / 255, rgb.b * alpha / 255 * 64 / 255};
            // At 10× scale, x 5 and 15 are the centres of the two texels.
            EXPECT_TRUE(render_test::Near(PixelAt(5 + 10 * i, 5), expected))
                << c.name << " pixel " << i << ": " << PixelAt(5 + 10 * i, 5) << " for " << expected;
        }
    }
}

TEST_F(SurfaceTest, APictureChangedOnDiskIsLeftClearWhenTheWindowIsRecreated) {
    std::shared_ptr<graphics::drvSurface> surface = window_.Device().LoadSurface(rt::String(quads_.string()));
    ASSERT_TRUE(surface);
    DrawQuads(*surface);
    ExpectQuads();
    // The file now holds a different, 3 × 3 picture, so the texture is rebuilt from changed data
    // after Recreate.
    render_test::WritePng(quads_, 3, 3, [](int, int) { return Rgba{0, 0, 255, 255}; });
    window_.Recreate(640, 480);
    testing::internal::CaptureStderr();
    DrawQuads(*surface);
    std::string said = testing::internal::GetCapturedStderr();
    // The rebuild reports the file by name on standard error.
    EXPECT_NE(said.find("quads.png"), std::string::npos) << said;
    // The surface is left transparent, so only the black clear shows.
    EXPECT_EQ(PixelAt(25, 25), (Rgb{0, 0, 0}));
    EXPECT_EQ(PixelAt(75, 75), (Rgb{0, 0, 0}));
}

TEST_F(SurfaceTest, PixelsWrittenIntoAPictureSurviveTheWindowBeingRecreated) {
    // Opaque white: kept as intensity until a coloured pixel is written into it.
    std::filesystem::path white = dir_ / "white.png";
    render_test::WritePng(white, 2, 2, [](int, int) { return Rgba{255, 255, 255, 255}; });
    std::shared_ptr<graphics::drvSurface> surface = window_.Device().LoadSurface(rt::String(white.string()));
    ASSERT_TRUE(surface);
    ASSERT_EQ(surface->Stored(), graphics::drvSurface::Storage::Intensity);
    const std::vector<std::uint32_t> red{0xFFFF0000};
    // Writes one pixel, the top-right texel (1, 0), into the white surface.
    window_.Device().WritePixels2(*surface, red, 1, 0, 1, 1, 0, 1);
    // The second round draws after a Recreate, so the written texel must come back when the
    // texture is rebuilt.
    for (int round = 0; round < 2; ++round) {
        DrawQuads(*surface);
        EXPECT_EQ(PixelAt(75, 25), (Rgb{255, 0, 0})) << round;
        EXPECT_EQ(PixelAt(25, 25), (Rgb{255, 255, 255})) << round;
        EXPECT_EQ(PixelAt(75, 75), (Rgb{255, 255, 255})) << round;
        window_.Recreate(640, 480);
    }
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
    // Frame 0 centred at (100, 100) spans x 92..107 and y 96..103, red left of x 100 and blue from
    // it; (91, 100) lies just outside.
    EXPECT_EQ(PixelAt(93, 97), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelAt(106, 103), (Rgb{0, 0, 255}));
    EXPECT_EQ(PixelAt(91, 100), (Rgb{0, 0, 0}));
    EXPECT_EQ(PixelAt(200, 100), (Rgb{0, 255, 0}));
    // Doubled and turned, the frame is 16 wide and 32 tall, covering y 84..115 and x 292..307, so
    // (310, 100) is outside.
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
    // The first byte of texel (1, 1) in the 4-wide RGBA data is red's 255.
    EXPECT_EQ(surface->Data()[(1 * 4 + 1) * 4], 255);
    window_.Begin();
    gfx.Cls(0, 0, 0);
    gfx.SetMatrix(10, 0, 0, 10, 0, 0);
    gfx.DrawSurface(*surface, 0, 0);
    window_.End();
    std::vector<std::uint32_t> read(2 * 3, 0);
    gfx.ReadPixels(read, 19, 19, 2, 2, 1, 3);
    // At 10× scale, pixel (19, 19) is texel (1, 1) and (20, 20) is texel (2, 2). Offset 1 and
    // pitch 3 put the rows at indices 1..2 and 4..5, and half-white over black reads as
    // 0xFF808080.
    EXPECT_EQ(read, (std::vector<std::uint32_t>{0, 0xFFFF0000, 0xFF00FF00, 0, 0xFF808080, 0xFF808080}));
    EXPECT_EQ(ToRgb(window_.Pixel(25, 15)), (Rgb{0, 255, 0}));
    EXPECT_EQ(ToRgb(window_.Pixel(25, 25)), (Rgb{128, 128, 128}));
    EXPECT_EQ(ToRgb(window_.Pixel(5, 5)), (Rgb{0, 0, 0}));  // never written: transparent
    // Rows that would run past the buffer are refused instead of overrunning it.
    std::vector<std::uint32_t> small(3, 7);
    // Two rows at pitch 2 need four entries, but the buffer holds three, so all three 7s stay.
    gfx.ReadPixels(small, 0, 0, 2, 2, 0, 2);
    EXPECT_EQ(small, (std::vector<std::uint32_t>{7, 7, 7}));
}

}  // namespace
