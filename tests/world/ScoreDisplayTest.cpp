/*
 * Draws the in-play score display into a recorded draw list and reads the glyphs back line by
 * line, to check the local and online targets, the place shown under each, their colours, the
 * easing of the shown score and the cap on life icons. Each test starts from cleared view, draw,
 * flow, player and online state on game type 2, so the local best scores come from the block at
 * 40.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GameState.h"
#include "kit/Draw.h"
#include "kit/State.h"
#include "world/ScoreDisplay.h"
#include "world/World.h"

using namespace yorv;
using testing_support::ResetState;

namespace {

constexpr int kFontSlot = 99;

// Colours start at -1, so a line that drew no glyph cannot pass for a coloured one.
struct Drawn {
    std::string text;
    float red = -1, green = -1, blue = -1;
};

// The play display on Normal with a font loaded (the glyphs are recorded, not rendered).
class ScoreDisplayTest : public testing::Test {
protected:
    // The font slot and slot 90 get nonzero imgD entries before any drawing.
    void SetUp() override {
        ResetState(view);
        ResetState(drawList);
        ResetState(flow);
        ResetState(player);
        ResetState(online);
        ResetWorld();
        drawList.font = kFontSlot;
        drawList.imgD[kFontSlot] = 128;
        drawList.imgD[90] = 16;
        run.gameType = 2;
    }

    // Setting the shown score equal to the score keeps the easing from changing the number that is
    // drawn. Zeroing sprtup leaves only this call's records to read.
    void Show(int score) {
        run.plr[kPlrScore] = run.plr[kPlrShownScore] = static_cast<float>(score);
        drawList.sprtup = 0;
        ShowScores(1, 1, 0, 0, 0, 0);
    }

    // The glyphs recorded on line y, on the left (x below the centre) or right half.
    Drawn Line(float y, bool right) {
        Drawn drawn;
        for (int r = 0; r < drawList.sprtup; ++r) {
            const DrawRecord& record = drawList.records[static_cast<size_t>(r)];
            if (record.kind != static_cast<float>(kKindImage) || record.slot != kFontSlot) continue;
            // The layout works in single precision: glyphs land within a hair of the line.
            if (std::fabs(record.y - y) > 0.01f || (record.x > view.jscrw / 2) != right) continue;
            // Each glyph's frame plus 32 gives its character, so frame 16 reads as '0'.
            drawn.text += static_cast<char>(record.frame + 32);
            drawn.red = record.red;
            drawn.green = record.green;
            drawn.blue = record.blue;
        }
        return drawn;
    }
    // Counts records drawn from slot 90, one per life icon.
    int LifeIcons() {
        int icons = 0;
        for (int r = 0; r < drawList.sprtup; ++r) icons += drawList.records[static_cast<size_t>(r)].slot == 90;
        return icons;
    }
};

}  // namespace

// The target is the lowest best score not above the current score, and the place is that score's
// rank. 250 and 300 both aim at 300 (3rd), 301 moves on to 400 (2nd), and 600 has beaten the
// table, so it shows 500 in 1st with blue 255 instead of the yellow's 100.
TEST_F(ScoreDisplayTest, LocalTargetIsTheNextScoreToBeat) {
    struct Case {
        int score;
        const char* target;
        const char* place;
        bool yellow;
    };
    const int best[5] = {500, 400, 300, 200, 100};
    for (Case c : {Case{250, "300", "3rd", true}, Case{300, "300", "3rd", true}, Case{301, "400", "2nd", true},
                   Case{50, "100", "5th", true}, Case{600, "500", "1st", false}}) {
        for (int r = 0; r < 5; ++r) player.scores[40 + r] = best[r];
        Show(c.score);
        Drawn target = Line(24, true), place = Line(8, true);
        EXPECT_EQ(target.text, c.target) << c.score;
        EXPECT_EQ(place.text, c.place) << c.score;
        EXPECT_EQ(target.blue, c.yellow ? 100 : 255) << c.score;
    }
}

// With every best score at 0 the target is 0, drawn with red at 100.
TEST_F(ScoreDisplayTest, EmptyTableShowsZeroInBlueForFirstPlace) {
    Show(0);
    EXPECT_EQ(Line(24, true).text, "0");
    EXPECT_EQ(Line(24, true).red, 100);
    EXPECT_EQ(Line(8, true).text, "1st");
    EXPECT_EQ(Line(24, false).text, "");  // no online answer: no online target
}

// 750 lies between 800 and 700, so the online target is 800 and its holder P1 is shown beneath it.
TEST_F(ScoreDisplayTest, OnlineTargetShowsItsHolder) {
    const int best[5] = {900, 800, 700, 0, 0};
    for (int r = 0; r < 5; ++r) {
        online.scores[40 + r] = best[r];
        online.names[40 + r] = rt::String(std::string("P") + std::to_string(r));
    }
    Show(750);
    EXPECT_EQ(Line(24, false).text, "800");
    EXPECT_EQ(Line(8, false).text, "P1");
}

// Each call moves the shown score a sixth of the gap: from 0 toward 60 it first shows 10, then
// snaps to 60 once within 1. Five lives draw only three icons. In screenshot mode nothing is drawn
// and the shown score stays at 60 although the score is 120.
TEST_F(ScoreDisplayTest, ShownScoreEasesAndLivesShowAtMostThree) {
    run.plr[kPlrScore] = 60;
    run.plr[kPlrLives] = 5;
    drawList.sprtup = 0;
    ShowScores(1, 1, 0, 0, 0, 0);
    EXPECT_EQ(run.plr[kPlrShownScore], 10);  // a sixth of the way
    EXPECT_EQ(LifeIcons(), 3);
    for (int i = 0; i < 30; ++i) ShowScores(1, 1, 0, 0, 0, 0);
    EXPECT_EQ(run.plr[kPlrShownScore], 60);  // snapped within 1

    flow.screenshotMode = 1;
    run.plr[kPlrScore] = 120;
    drawList.sprtup = 0;
    ShowScores(1, 1, 0, 0, 0, 0);
    EXPECT_EQ(drawList.sprtup, 0);
    EXPECT_EQ(run.plr[kPlrShownScore], 60);
}
