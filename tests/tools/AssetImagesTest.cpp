// The pictures of the data folder: frame grids, the frames the screens draw, and the properties
// the art needs in place (ground contact, seamless tiles, light colours under tints, glyphs that
// fit the text layout's advances).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "kit/FontKern.h"
#include "AssetFiles.h"

using namespace assets_test;

namespace {

Picture Load(const std::string& rel) {
    std::optional<Picture> p = LoadPicture(BuildData() / rel);
    EXPECT_TRUE(p) << rel;
    return p ? *p : Picture{};
}

// Opaque pixels (alpha > 128) inside a frame.
int Ink(const Picture& p, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) n += p.A(x, y) > 128;
    return n;
}

struct Grid {
    Picture pic;
    std::vector<std::pair<int, int>> frames;
    int fw, fh;
};

Grid LoadGrid(const std::string& rel, int fw, int fh, int count) {
    Grid g{Load(rel), {}, fw, fh};
    auto cut = CutFrames(g.pic.w, g.pic.h, fw, fh, count);
    EXPECT_TRUE(cut) << rel;
    if (cut) g.frames = *cut;
    return g;
}

}  // namespace

TEST(AssetImages, EveryPictureHoldsItsFrameGrid) {
    for (const ImageGrid& grid : Images()) {
        std::optional<Picture> p = LoadPicture(BuildData() / grid.path);
        ASSERT_TRUE(p) << grid.path;
        EXPECT_TRUE(CutFrames(p->w, p->h, grid.frameW, grid.frameH, grid.frames))
            << grid.path << " is " << p->w << " x " << p->h;
    }
}

TEST(AssetImages, FramesTheScreensDrawShowSomething) {
    struct Used {
        std::string path;
        int fw, fh, count;
        std::vector<int> frames;
    };
    std::vector<int> hero = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17, 18, 19};
    std::vector<int> gfx = hero;
    for (int f : {22, 23, 24, 25, 26, 28, 29, 35, 36, 37, 38, 42, 43, 44}) gfx.push_back(f);
    std::vector<int> all16(16);
    for (int i = 0; i < 16; ++i) all16[size_t(i)] = i;
    const std::vector<Used> used = {
        {"514/gfx.png", 36, 36, 49, gfx},
        {"514/menu.png", 1024, 1024, 4, {0, 1, 2}},
        {"514/logob.png", 1024, 512, 1, {0}},
        {"common/part-shapefull.png", 32, 32, 16, all16},
        {"common/parts_shape.png", 32, 32, 16, all16},
        {"common/parts_smoke.png", 32, 32, 16, all16},
        {"common/parts_stars.png", 32, 32, 16, {0}},
        {"common/options.png", 68, 68, 49, {0, 1, 2, 3, 4, 5, 47, 48}},
        {"common/scoreboard.png", 256, 256, 1, {0}},
        {"common/icons.png", 128, 128, 16, {0, 1, 3, 6, 8, 9, 10, 11, 12, 13, 14}},
        {"common/circle.png", 256, 256, 4, {0, 1, 2, 3}},
        {"common/YORVLogo.png", 1024, 1024, 1, {0}},
    };
    for (const Used& u : used) {
        Grid g = LoadGrid(u.path, u.fw, u.fh, u.count);
        if (g.frames.empty()) continue;
        for (int f : u.frames) {
            auto [x, y] = g.frames[size_t(f)];
            EXPECT_GE(Ink(g.pic, x, y, u.fw, u.fh), 20) << u.path << " frame " << f << " is empty";
        }
    }
}

TEST(AssetImages, PlayBackdropIsOpaqueAndRepeatsSeamlesslyAt1024) {
    Grid g = LoadGrid("514/menu.png", 1024, 1024, 4);
    ASSERT_EQ(g.frames.size(), 4u);
    auto [x0, y0] = g.frames[0];
    auto step = [&](int a, int b) {
        double sum = 0;
        for (int y = 0; y < 1024; ++y)
            for (int k = 0; k < 3; ++k) sum += std::abs(g.pic.Px(x0 + a, y0 + y)[k] - g.pic.Px(x0 + b, y0 + y)[k]);
        return sum;
    };
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x) ASSERT_EQ(g.pic.A(x0 + x, y0 + y), 255) << "pixel " << x << "," << y;
    double inside = 0;
    const int columns[] = {100, 300, 511, 700, 900};
    for (int c : columns) inside += step(c, c + 1) / 5;
    // The step across the seam is no bigger than an ordinary step between neighbouring columns.
    EXPECT_LE(step(1023, 0), 2 * inside + 1024);
}

TEST(AssetImages, HeroStandsOnTheCellBelowAndTilesFillTheirCell) {
    Grid g = LoadGrid("514/gfx.png", 36, 36, 49);
    ASSERT_EQ(g.frames.size(), 49u);
    auto lowestRow = [&](int f) {
        auto [x, y] = g.frames[size_t(f)];
        for (int r = 35; r >= 0; --r)
            for (int c = 0; c < 36; ++c)
                if (g.pic.A(x + c, y + r) > 128) return r;
        return -1;
    };
    // Drawn at twice the size and centred one cell above the ground cell, row 33 touches its top.
    for (int f : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 14, 15, 16, 17, 18, 19}) EXPECT_EQ(lowestRow(f), 33) << "hero frame " << f;
    // Ground cells cover exactly the 64 x 64 cell (the inner 32 x 32 pixels), so neighbours join
    // without gaps or overlaps, with a solid ledge along the top for the hero to stand on.
    for (int f : {28, 29}) {
        auto [x, y] = g.frames[size_t(f)];
        for (int r = 0; r < 36; ++r)
            for (int c = 0; c < 36; ++c) {
                int a = g.pic.A(x + c, y + r);
                if (r < 2 || r >= 34 || c < 2 || c >= 34)
                    EXPECT_EQ(a, 0) << "tile " << f << " at " << c << "," << r;
                else if (r < 10)
                    EXPECT_EQ(a, 255) << "tile " << f << " at " << c << "," << r;
                else
                    EXPECT_GE(a, 100) << "tile " << f << " at " << c << "," << r;
            }
    }
}

TEST(AssetImages, RightFiringShootersMirrorTheLeftFiringOnes) {
    Grid g = LoadGrid("514/gfx.png", 36, 36, 49);
    ASSERT_EQ(g.frames.size(), 49u);
    for (int k = 0; k < 3; ++k) {
        auto [lx, ly] = g.frames[size_t(35 + k)];
        auto [rx, ry] = g.frames[size_t(42 + k)];
        for (int r = 0; r < 36; ++r)
            for (int c = 0; c < 36; ++c)
                ASSERT_EQ(std::memcmp(g.pic.Px(lx + c, ly + r), g.pic.Px(rx + 35 - c, ry + r), 4), 0)
                    << "shooter frame " << 42 + k << " at " << c << "," << r;
    }
}

// Pictures drawn with a colour tint must be light, or the tint would not show.
TEST(AssetImages, TintedArtIsLight) {
    for (const char* rel : {"common/part-shapefull.png", "common/parts_shape.png", "common/parts_smoke.png",
                                   "common/parts_cluster.png", "common/parts_stars.png", "common/circle.png"}) {
        Picture p = Load(rel);
        double sum = 0;
        long n = 0;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                if (p.A(x, y) > 64) {
                    const uint8_t* c = p.Px(x, y);
                    sum += (0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]) / 255.0;
                    ++n;
                }
        ASSERT_GT(n, 0) << rel;
        EXPECT_GT(sum / n, 0.8) << rel;
    }
}

// Text centres each glyph on the pen and then moves the pen by the glyph's advance, so a glyph's
// cell starts 11 units left of the frame centre and is `advance` units wide. The white body of
// every glyph must stay in its cell, or neighbouring letters would collide.
TEST(AssetFont, GlyphsFitTheAdvanceWidthsOfTheTextLayout) {
    Grid g = LoadGrid("common/bandwidth.png", 64, 64, 128);
    ASSERT_EQ(g.frames.size(), 128u);
    for (int code = 33; code <= 126; ++code) {
        auto [x, y] = g.frames[size_t(code - 32)];
        int left = 64, right = -1, top = 64, bottom = -1;
        for (int r = 0; r < 64; ++r)
            for (int c = 0; c < 64; ++c) {
                const uint8_t* px = g.pic.Px(x + c, y + r);
                if (px[3] > 160 && px[0] > 200) {
                    left = std::min(left, c);
                    right = std::max(right, c);
                    top = std::min(top, r);
                    bottom = std::max(bottom, r);
                }
            }
        ASSERT_GE(right, 0) << "no glyph for code " << code;
        int cellLeft = 32 - 11, cellRight = cellLeft + yorv::YORV_FontKern[size_t(code - 32)];
        EXPECT_GE(left, cellLeft) << "code " << code;
        EXPECT_LE(right, cellRight) << "code " << code;
        EXPECT_GE(top, 8) << "code " << code;
        EXPECT_LE(bottom, 56) << "code " << code;
    }
}

TEST(AssetFont, PromptFramesShowJoystickAndKeyboardPictures) {
    Grid g = LoadGrid("common/bandwidth.png", 64, 64, 128);
    ASSERT_EQ(g.frames.size(), 128u);
    for (int f = 96; f <= 124; ++f) {
        if (f == 111) continue;
        auto [x, y] = g.frames[size_t(f)];
        EXPECT_GE(Ink(g.pic, x, y, 64, 64), 300) << "prompt frame " << f;
    }
}

TEST(AssetFont, DefaultFontStripHas96FramesWithEmptyPadding) {
    Picture p = Load("vexo_font.png");
    ASSERT_GT(p.w, 0);
    ASSERT_EQ(p.w % 96, 0);
    int fw = p.w / 96;
    ASSERT_GE(fw, 3);
    for (int i = 0; i < 96; ++i) {
        for (int r = 0; r < p.h; ++r) {
            EXPECT_EQ(p.A(i * fw, r), 0) << "frame " << i;
            EXPECT_EQ(p.A(i * fw + fw - 1, r), 0) << "frame " << i;
        }
        if (i >= 1 && i <= 94) {
            EXPECT_GT(Ink(p, i * fw, 0, fw, p.h), 3) << "glyph " << i + 32;
        }
    }
}

// The score board is drawn as it is for the local table and mirrored for the online one, and the
// two tables write their rows at different spacings into the same part of the picture
// (src/shell/ScoreBoard.cpp; image coordinates below, the mirrored ones turned back). No edge of
// the art may cross a line of text of either table, and every line sits on the board inside its
// frame.
TEST(AssetImages, ScoreBoardRowsOfBothTablesLieOnEvenArt) {
    Picture p = Load("common/scoreboard.png");
    ASSERT_EQ(p.w, 256);
    ASSERT_EQ(p.h, 256);
    struct Line {
        const char* what;
        int x0, x1, y0, y1;
    };
    std::vector<Line> lines;
    for (int i = 0; i < 5; ++i) {
        int local = 72 + 28 * i, name = 62 + 38 * i, score = 78 + 38 * i;
        lines.push_back({"local score", 28, 116, local - 8, local + 8});
        lines.push_back({"online name", 20, 122, name - 7, name + 10});  // room for descenders
        lines.push_back({"online score", 32, 112, score - 7, score + 7});
    }
    for (size_t n = 0; n < lines.size(); ++n) {
        const Line& l = lines[n];
        int worst = 0, thinnest = 255;
        for (int y = l.y0; y <= l.y1; ++y)
            for (int x = l.x0; x <= l.x1; ++x) {
                thinnest = std::min(thinnest, int(p.A(x, y)));
                for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                    if (x + dx > l.x1 || y + dy > l.y1) continue;
                    for (int k = 0; k < 4; ++k)
                        worst = std::max(worst, std::abs(p.Px(x, y)[k] - p.Px(x + dx, y + dy)[k]));
                }
            }
        EXPECT_LE(worst, 6) << l.what << " of row " << n / 3 + 1 << " crosses an edge of the art";
        EXPECT_EQ(thinnest, 255) << l.what << " of row " << n / 3 + 1 << " is off the board";
    }
}

// The credits write "for" right above the maker's mark and "Created using" right above the tool's
// mark, both 48 units above the mark's centre, at half size (src/shell/Credits.cpp): the top rows
// of both frames stay clear so the captions read.
TEST(AssetImages, CreditMarksLeaveTheCaptionRowsClear) {
    Grid g = LoadGrid("common/icons.png", 128, 128, 16);
    ASSERT_EQ(g.frames.size(), 16u);
    const int captionBottom = 64 - 48 + 11;  // caption centre plus its lower half with descenders and rim
    for (int f : {9, 10}) {
        auto [x, y] = g.frames[size_t(f)];
        for (int r = 0; r <= captionBottom; ++r)
            for (int c = 0; c < 128; ++c) ASSERT_EQ(g.pic.A(x + c, y + r), 0) << "mark " << f << " at " << c << "," << r;
        EXPECT_GE(Ink(g.pic, x, y, 128, 128), 5000) << "mark " << f << " is too small to make out";
    }
}

// Desktops pick the icon size nearest to their need, so each size must read on its own: a round
// badge (clear corners, solid middle) with the light blade of the sword showing.
TEST(AssetImages, AppIconReadsAtEverySize) {
    for (int size : AppIconSizes()) {
        std::string rel = "icon/" + std::to_string(size) + ".png";
        Picture p = Load(rel);
        ASSERT_EQ(p.w, size) << rel;
        ASSERT_EQ(p.h, size) << rel;
        for (auto [x, y] : {std::pair{0, 0}, std::pair{size - 1, 0}, std::pair{0, size - 1}, std::pair{size - 1, size - 1}})
            EXPECT_EQ(p.A(x, y), 0) << rel << " corner " << x << "," << y;
        EXPECT_EQ(p.A(size / 2, size / 2), 255) << rel;
        int blade = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const uint8_t* c = p.Px(x, y);
                blade += c[3] == 255 && c[0] > 200 && c[1] > 200 && c[2] > 200;
            }
        EXPECT_GE(blade, size / 4) << rel << " shows no blade";
    }
}
