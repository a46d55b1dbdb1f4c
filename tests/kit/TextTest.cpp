// Text layout: glyph positions, alignments, line breaks, waves, clipping and control prompts.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GameState.h"
#include "kit/Controls.h"
#include "kit/Draw.h"

using namespace yorv;
using testing_support::ResetState;

namespace {

struct Glyph {
    float x, y;
    int frame;
};

class TextTest : public testing::Test {
protected:
    void SetUp() override {
        ResetState(drawList);
        ResetState(view);
        ResetState(controls);
        ResetDraw();
        drawList.font = 99;
        drawList.imgD.fill(1);
        drawList.imgD[99] = 128;
        controls.keyPadMouse = 2;
        InstallPorts({.clock = &clock_});
    }
    void TearDown() override { InstallPorts({}); }

    static std::vector<Glyph> Glyphs() {
        std::vector<Glyph> glyphs;
        for (int k = 0; k < drawList.sprtup; ++k) {
            const DrawRecord& r = drawList.records[static_cast<size_t>(k)];
            EXPECT_EQ(r.kind, kKindImage);
            EXPECT_EQ(r.slot, 99);
            glyphs.push_back({r.x, r.y, static_cast<int>(r.frame)});
        }
        return glyphs;
    }

    testing_support::ManualClock clock_;
};

TEST_F(TextTest, GlyphsFollowTheAdvanceTable) {
    int end = Text(100, 200, "Hi", 0, 0);
    std::vector<Glyph> glyphs = Glyphs();
    ASSERT_EQ(glyphs.size(), 2u);  // the leading space is not drawn
    EXPECT_FLOAT_EQ(glyphs[0].x, 124);
    EXPECT_FLOAT_EQ(glyphs[0].y, 222);
    EXPECT_EQ(glyphs[0].frame, 'H' - 32);
    EXPECT_FLOAT_EQ(glyphs[1].x, 146);
    EXPECT_FLOAT_EQ(glyphs[1].y, 222);
    EXPECT_EQ(glyphs[1].frame, 'i' - 32);
    EXPECT_EQ(end, 157);
}

TEST_F(TextTest, AlignmentsUseTheMeasuredWidth) {
    // "Hi" measures 46: the leading space and H, but not the last character. Right-aligned, it moves
    // in by half the i as well (5.5), so that the i ends at x.
    struct Case {
        int alignX, alignY;
        float x, y;
    };
    for (Case c : {Case{0, 0, 124, 222}, Case{1, 0, 101, 222}, Case{2, 0, 72.5f, 222}, Case{0, 1, 124, 200},
                   Case{0, 2, 124, 178}, Case{1, 1, 101, 200}}) {
        drawList.sprtup = 0;
        Text(100, 200, "Hi", c.alignX, c.alignY);
        std::vector<Glyph> glyphs = Glyphs();
        ASSERT_EQ(glyphs.size(), 2u);
        EXPECT_NEAR(glyphs[0].x, c.x, 1e-3) << c.alignX << "," << c.alignY;
        EXPECT_NEAR(glyphs[0].y, c.y, 1e-3) << c.alignX << "," << c.alignY;
    }
}

TEST_F(TextTest, SizeScalesAdvancesAndLineOffsets) {
    SetSize(2, 0.5f);
    int end = Text(0, 100, "HH");
    std::vector<Glyph> glyphs = Glyphs();
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_FLOAT_EQ(glyphs[0].x, 48);
    EXPECT_FLOAT_EQ(glyphs[1].x, 92);
    EXPECT_FLOAT_EQ(glyphs[0].y, 111);  // 22 x the vertical size below y
    EXPECT_EQ(end, 136);
    EXPECT_FLOAT_EQ(drawList.records[0].sizeX, 2);  // glyphs take the size factors too
}

TEST_F(TextTest, LineBreakStartsANewLineBelow) {
    Text(100, 100, "A\\nB");
    std::vector<Glyph> glyphs = Glyphs();
    ASSERT_EQ(glyphs.size(), 2u);  // the backslash and the n are not drawn
    EXPECT_EQ(glyphs[1].frame, 'B' - 32);
    EXPECT_NEAR(glyphs[1].x - glyphs[0].x, 14, 1e-3);
    EXPECT_NEAR(glyphs[1].y - glyphs[0].y, 38, 1e-3);
}

TEST_F(TextTest, WaveLiftsGlyphsByTheirPosition) {
    Text(100, 200, "HH", 0, 0, 30, 10);
    std::vector<Glyph> glyphs = Glyphs();
    ASSERT_EQ(glyphs.size(), 2u);
    // Degrees: sin(124 * 0.5 + 30) = sin(92).
    EXPECT_NEAR(glyphs[0].y, 222 + 10 * std::sin(92 * M_PI / 180), 1e-3);
    EXPECT_NEAR(glyphs[1].y, 222 + 10 * std::sin(103 * M_PI / 180), 1e-3);
}

TEST_F(TextTest, GlyphsFarOffScreenAreNotRecordedButStillAdvance) {
    int end = Text(-200, 100, "HHHHH");
    // Pens at -176, -154, -132, -110, -88: only the last two are inside the margin.
    EXPECT_EQ(Glyphs().size(), 2u);
    EXPECT_EQ(end, -200 + 24 + 5 * 22);

    drawList.sprtup = 0;
    Text(100, 710, "H");  // 732 is beyond 600 + 128
    EXPECT_EQ(drawList.sprtup, 0);
}

TEST_F(TextTest, CharactersOutsideTheFontAdvanceWithoutDrawing) {
    const char16_t units[] = {u'H', 0x00E9, u'H', 0, u'H'};
    Text(0, 100, rt::String(units, 5));
    std::vector<Glyph> glyphs = Glyphs();
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_FLOAT_EQ(glyphs[1].x - glyphs[0].x, 22 + 28);  // the accented letter advances 28
    EXPECT_FLOAT_EQ(glyphs[2].x - glyphs[1].x, 22);       // code 0 takes no room at all
}

TEST_F(TextTest, ControlPromptsFollowTheControlKind) {
    const char16_t units[] = {172, u'J', u'x'};
    rt::String prompt(units, 3);
    struct Case {
        int kind, clock, frame;
    };
    for (Case c : {Case{1, 0, 109}, Case{1, 199, 109}, Case{1, 200, 96}, Case{1, 1100, 109}, Case{1, 900, 96}, Case{0, 0, 112},
                   Case{2, 0, 96}}) {
        controls.keyPadMouse = c.kind;
        clock_.now = c.clock;
        drawList.sprtup = 0;
        Text(0, 100, prompt);
        std::vector<Glyph> glyphs = Glyphs();
        ASSERT_EQ(glyphs.size(), 2u);
        EXPECT_EQ(glyphs[0].frame, c.frame) << c.kind << " at " << c.clock;
        EXPECT_FLOAT_EQ(glyphs[0].x, 24);
        EXPECT_FLOAT_EQ(glyphs[1].x, 24 + 56);  // a prompt advances 56
    }
    // Measured as 30, the letter after it skipped: space 24 + 30; right-aligned, the text moves in
    // by half its last glyph, the x (11), as well.
    drawList.sprtup = 0;
    Text(100, 100, prompt, 2);
    EXPECT_FLOAT_EQ(Glyphs()[0].x, 100 - 54 - 11 + 24);
}

TEST_F(TextTest, PromptLettersWithoutPictureShowTheLetter) {
    const char16_t units[] = {172, u'Z'};
    controls.keyPadMouse = 2;
    Text(0, 100, rt::String(units, 2));
    ASSERT_EQ(Glyphs().size(), 1u);
    EXPECT_EQ(Glyphs()[0].frame, 'Z');
}

TEST_F(TextTest, RotatedTextRunsAlongTheAngle) {
    SetRot(90);
    Text(400, 300, "HH");
    std::vector<Glyph> glyphs = Glyphs();
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_NEAR(glyphs[1].x, glyphs[0].x, 1e-3);
    EXPECT_NEAR(glyphs[0].y - glyphs[1].y, 22 - 7, 1e-3);  // upwards by the advance less 7
    EXPECT_FLOAT_EQ(drawList.records[0].rotation, 90);
}

TEST_F(TextTest, NoFontNoText) {
    drawList.font = 0;
    EXPECT_EQ(Text(100, 100, "Hello"), 0);
    EXPECT_EQ(drawList.sprtup, 0);
}

}  // namespace
