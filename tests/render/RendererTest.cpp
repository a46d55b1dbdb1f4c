// The batching renderer in a real window: draw calls per batch, the vertex bytes handed to
// OpenGL, clearing, scissor, blending and oval tessellation.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <vector>

#include "RenderSupport.h"
#include "render/Graphics.h"
#include "render/drvGraphics.h"

using graphics::Vertex;
using render_test::Rgb;
using render_test::ToRgb;

namespace {

// Drives the batching renderer through a real window, and each test starts a frame cleared to
// black. Tests then issue draw calls and check one of two things: the pending batch through Batch,
// PrimType and DrawCalls, or the window's pixels, read back after End has flushed the frame. The
// draw-call counts show when the batch goes to OpenGL: when it is full, when the primitive kind or
// texture changes, and when the frame ends. Cls, by contrast, drops whatever is pending.
class RendererTest : public testing::Test {
protected:
    void SetUp() override {
        // Begin has to come first so that the clear belongs to the new frame; every test that
        // expects a black pixel relies on it.
        window_.Begin();
        Gfx().Cls(0, 0, 0);
    }
    graphics::drvGraphics& Gfx() { return window_.Device(); }
    Rgb PixelAt(int x, int y) { return ToRgb(window_.Pixel(x, y)); }

    render_test::TestWindow window_;
};

TEST_F(RendererTest, ThreeHundredRectanglesTakeTwoDrawCalls) {
    long before = Gfx().DrawCalls();
    for (int i = 0; i < 300; ++i) Gfx().DrawRect(static_cast<float>(i), 0, 1, 1);
    EXPECT_EQ(Gfx().DrawCalls() - before, 1);  // 256 quads filled the first batch
    // The 300 − 256 = 44 quads left over stay pending as 44 × 4 = 176 vertices until End sends
    // them as the second call.
    EXPECT_EQ(Gfx().Batch().size(), 44u * 4);
    window_.End();
    EXPECT_EQ(Gfx().DrawCalls() - before, 2);
}

TEST_F(RendererTest, ChangingKindOrTextureSplitsTheBatch) {
    long before = Gfx().DrawCalls();
    for (int i = 0; i < 10; ++i) Gfx().DrawRect(0, 0, 1, 1);
    Gfx().DrawLine(0, 0, 5, 5);
    for (int i = 0; i < 10; ++i) Gfx().DrawRect(0, 0, 1, 1);
    Gfx().SetMatrix(2, 0, 0, 2, 3, 3);  // transforms never flush
    Gfx().SetColor(10, 20, 30);
    for (int i = 0; i < 10; ++i) Gfx().DrawRect(0, 0, 1, 1);
    std::shared_ptr<graphics::drvSurface> surface = Gfx().CreateSurface(4, 4);
    Gfx().DrawSurface(*surface, 0, 0);
    window_.End();
    // The four calls are the 10 rectangles, the line, the 20 rectangles drawn around the transform
    // and colour change, and the textured surface.
    EXPECT_EQ(Gfx().DrawCalls() - before, 4);
}

TEST_F(RendererTest, VerticesCarryPremultipliedColourAndTheTransform) {
    Gfx().SetColor(255, 128, 0);
    Gfx().SetAlpha(0.5f);
    Gfx().SetMatrix(2, 0, 0, 3, 10, 20);
    Gfx().DrawRect(1, 2, 3, 4);
    std::span<const Vertex> batch = Gfx().Batch();
    ASSERT_EQ(batch.size(), 4u);
    // Colour is premultiplied by alpha 0.5: 255 → 127, 128 → 64, 0 → 0, and alpha itself 255 →
    // 127.
    EXPECT_EQ(batch[0].color, (std::array<std::uint8_t, 4>{127, 64, 0, 127}));
    // Corners are x·2 + 10 and y·3 + 20: the rectangle at (1, 2) sized 3 × 4 spans 12..18 by
    // 26..38.
    const float corners[4][2] = {{12, 26}, {18, 26}, {18, 38}, {12, 38}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(batch[static_cast<size_t>(i)].x, corners[i][0]) << i;
        EXPECT_FLOAT_EQ(batch[static_cast<size_t>(i)].y, corners[i][1]) << i;
    }
    // Lines and points sit on pixel centres.
    Gfx().SetMatrix(1, 0, 0, 1, 0, 0);
    Gfx().DrawLine(0, 0, 10, 0);
    EXPECT_EQ(Gfx().PrimType(), graphics::kPrimLines);
    // Line ends are offset by half a pixel, so 0 becomes 0.5.
    EXPECT_FLOAT_EQ(Gfx().Batch()[0].x, 0.5f);
    EXPECT_FLOAT_EQ(Gfx().Batch()[1].y, 0.5f);
}

TEST_F(RendererTest, ClsDiscardsWhatWasBatched) {
    Gfx().SetColor(255, 0, 0);
    Gfx().DrawRect(0, 0, 640, 480);
    long before = Gfx().DrawCalls();
    Gfx().Cls(0, 0, 255);
    window_.End();
    // Cls dropped the pending red rectangle, so End sends nothing and only the blue clear shows.
    EXPECT_EQ(Gfx().DrawCalls(), before);
    EXPECT_EQ(PixelAt(320, 240), (Rgb{0, 0, 255}));
}

TEST_F(RendererTest, ScissorFlipsToOpenGlsOrigin) {
    Gfx().SetScissor(0, 0, 640, 480);
    // A scissor covering the whole 640 × 480 window leaves the test disabled.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    graphics::SetScissor(10.9f, 20.2f, 100.7f, 50.5f);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // Fractions are truncated to (10, 20, 100, 50), and y is flipped to a bottom-left origin: 480
    // − 20 − 50 = 410.
    EXPECT_EQ((std::vector<int>(box, box + 4)), (std::vector<int>{10, 480 - 20 - 50, 100, 50}));

    Gfx().SetColor(255, 255, 255);
    Gfx().DrawRect(0, 0, 640, 480);
    window_.End();
    EXPECT_EQ(PixelAt(15, 25), (Rgb{255, 255, 255}));
    // (109, 69) is the last pixel inside the box, which spans x 10..109 and y 20..69; the next
    // three pixels lie just left of, below and above it.
    EXPECT_EQ(PixelAt(109, 69), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(5, 25), (Rgb{0, 0, 0}));
    EXPECT_EQ(PixelAt(15, 71), (Rgb{0, 0, 0}));
    EXPECT_EQ(PixelAt(15, 19), (Rgb{0, 0, 0}));
    graphics::BeginRender(640, 480);  // a new frame turns the scissor off again
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(RendererTest, BlendModes) {
    Gfx().Cls(0, 0, 100);
    Gfx().SetColor(100, 0, 0);
    Gfx().SetBlend(1);
    Gfx().DrawRect(0, 0, 10, 10);
    Gfx().SetBlend(0);
    Gfx().SetAlpha(0.5f);
    Gfx().DrawRect(20, 0, 10, 10);
    window_.End();
    // Mode 1 adds red 100 to the blue background. Mode 0 at alpha 0.5 gives 50 red plus half the
    // blue, 50; Near allows rounding.
    EXPECT_TRUE(render_test::Near(PixelAt(5, 5), {100, 0, 100}));
    EXPECT_TRUE(render_test::Near(PixelAt(25, 5), {50, 0, 50}));
}

TEST_F(RendererTest, OvalSegmentsFollowTheSize) {
    struct Case {
        float w, h, scale;
        int segments;
    };
    // PrimType reports the segment count. The 100 × 60 oval gets 80 segments, or 160 at double
    // scale, so the count follows the size on screen; 5000 stops at 1024, and a negative width
    // counts like a positive one.
    for (Case c : {Case{4, 4, 1, 12}, Case{100, 60, 1, 80}, Case{5000, 5000, 1, 1024}, Case{30, 30, 1, 28},
                   Case{100, 60, 2, 160}, Case{-100, 60, 1, 80}}) {
        Gfx().SetMatrix(c.scale, 0, 0, c.scale, 0, 0);
        Gfx().DrawOval(10, 10, c.w, c.h);
        EXPECT_EQ(Gfx().PrimType(), c.segments) << c.w << "x" << c.h << " at " << c.scale;
        EXPECT_EQ(Gfx().Batch().size() % static_cast<size_t>(c.segments), 0u);
    }
    Gfx().SetMatrix(1, 0, 0, 1, 0, 0);
    Gfx().Cls(0, 0, 0);
    Gfx().DrawOval(100, 100, 100, 60);
    // The first point is the rightmost one.
    EXPECT_FLOAT_EQ(Gfx().Batch()[0].x, 200);
    // The oval at (100, 100) sized 100 × 60 has its centre at (150, 130) and a horizontal radius
    // of 50.
    EXPECT_FLOAT_EQ(Gfx().Batch()[0].y, 130);
    Gfx().SetColor(0, 255, 0);
    Gfx().DrawOval(100, 100, 100, 60);
    window_.End();
    EXPECT_EQ(PixelAt(150, 130), (Rgb{0, 255, 0}));
    EXPECT_EQ(PixelAt(105, 105), (Rgb{0, 0, 0}));  // outside the ellipse, inside its box
}

TEST_F(RendererTest, PolygonsBatchByTheirVertexCount) {
    const std::vector<float> triangle{0, 0, 10, 0, 0, 10};
    const std::vector<float> pentagon{0, 0, 10, 0, 12, 8, 5, 12, -2, 8};
    long before = Gfx().DrawCalls();
    Gfx().DrawPoly(triangle);
    Gfx().DrawPoly(triangle);
    EXPECT_EQ(Gfx().PrimType(), graphics::kPrimTriangles);
    Gfx().DrawPoly(pentagon);
    Gfx().DrawPoly(pentagon);
    EXPECT_EQ(Gfx().PrimType(), 5);
    EXPECT_EQ(Gfx().Batch().size(), 10u);
    Gfx().DrawPoly(std::vector<float>{});
    Gfx().DrawPoly(std::vector<float>(2 * 1025, 1.0f));
    // An empty polygon and one of 1025 points add no vertices.
    EXPECT_EQ(Gfx().Batch().size(), 10u);
    window_.End();
    EXPECT_EQ(Gfx().DrawCalls() - before, 1 + 2);  // one for the triangles, one per pentagon
}

}  // namespace
