// A driver without textures of any size: Mesa is told to drop its support for sizes that are not
// powers of two, and an image then occupies the top-left part of a larger texture.
#include <gtest/gtest.h>

#include <cstdlib>

#include "GameRun.h"
#include "RenderSupport.h"
#include "render/drvGraphics.h"

using render_test::Rgb;
using render_test::Rgba;

namespace {

// Before the first OpenGL context: Mesa reads its overrides once.
const bool kDriverConfigured = [] {
    setenv("MESA_EXTENSION_OVERRIDE", "-GL_ARB_texture_non_power_of_two", 1);
    return true;
}();

TEST(NpotTest, ImagesFallBackToPowerOfTwoTextures) {
    ASSERT_TRUE(kDriverConfigured);
    testing_support::TempDir dir;
    render_test::WritePng(dir / "wide.png", 100, 50,
                          [](int x, int) { return x < 50 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255}; });
    render_test::TestWindow window;
    std::shared_ptr<graphics::drvSurface> surface = window.Device().LoadSurface(rt::String((dir / "wide.png").string()));
    ASSERT_TRUE(surface);
    EXPECT_FLOAT_EQ(surface->UScale(), 1.0f / 128);
    EXPECT_FLOAT_EQ(surface->VScale(), 1.0f / 64);

    window.Begin();
    window.Device().Cls(0, 0, 0);
    window.Device().DrawSurface(*surface, 10, 10);
    window.End();
    EXPECT_EQ(render_test::ToRgb(window.Pixel(12, 12)), (Rgb{255, 0, 0}));
    EXPECT_EQ(render_test::ToRgb(window.Pixel(108, 58)), (Rgb{0, 0, 255}));
    EXPECT_EQ(render_test::ToRgb(window.Pixel(111, 30)), (Rgb{0, 0, 0}));
}

}  // namespace
