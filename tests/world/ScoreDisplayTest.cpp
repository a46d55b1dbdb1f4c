#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "save/OnlineScores.h"
#include "kit/Draw.h"
#include "world/ScoreDisplay.h"
#include "kit/State.h"
#include "world/World.h"

using namespace yorv;

namespace {

constexpr int kFontSlot = 99;

struct Drawn {
    std::string text;
    float red = -1, green = -1, blue = -1;
};

// The play display on Normal with a font loaded (the glyphs are recorded, not rendered).
class ScoreDisplayTest : public testing::Test {
protected:
    void SetUp() override {
        jscrw = 800;
        jscrh = 600;
        YORV_Font = kFontSlot;
        YORV_ImgD[kFontSlot] = 128;
        YORV_ImgD[90] = 16;
        YORV_GameType = 2;
        YORV_ScreenshotMode = 0;
        YORV_Score.fill(0);
        YORV_OnScore.fill(0);
        ResetPlrs();
    }
    void TearDown() override { YORV_Font = 0; }

    void Show(int score) {
        plr[kPlrScore] = plr[kPlrShownScore] = static_cast<float>(score);
        Sprtup = 0;
        ShowScores(1, 1, 0, 0, 0, 0);
    }

    // The glyphs recorded on line y, on the left (x below the centre) or right half.
    Drawn Line(float y, bool right) {
        Drawn drawn;
        for (int r = 0; r < Sprtup; ++r) {
            const float* record = &YORV_Draw[kRecordFloats * r];
            if (record[kRecordKind] != static_cast<float>(kKindImage) || record[kRecordSlot] != kFontSlot) continue;
            // The layout works in single precision: glyphs land within a hair of the line.
            if (std::fabs(record[kRecordY] - y) > 0.01f || (record[kRecordX] > jscrw / 2) != right) continue;
            drawn.text += static_cast<char>(record[13] + 32);
            drawn.red = record[kStyleRed];
            drawn.green = record[kStyleGreen];
            drawn.blue = record[kStyleBlue];
        }
        return drawn;
    }
    int LifeIcons() {
        int icons = 0;
        for (int r = 0; r < Sprtup; ++r) icons += YORV_Draw[kRecordFloats * r + kRecordSlot] == 90;
        return icons;
    }
};

}  // namespace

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
        for (int r = 0; r < 5; ++r) YORV_Score[40 + r] = best[r];
        Show(c.score);
        Drawn target = Line(24, true), place = Line(8, true);
        EXPECT_EQ(target.text, c.target) << c.score;
        EXPECT_EQ(place.text, c.place) << c.score;
        EXPECT_EQ(target.blue, c.yellow ? 100 : 255) << c.score;
    }
}

TEST_F(ScoreDisplayTest, EmptyTableShowsZeroInBlueForFirstPlace) {
    Show(0);
    EXPECT_EQ(Line(24, true).text, "0");
    EXPECT_EQ(Line(24, true).red, 100);
    EXPECT_EQ(Line(8, true).text, "1st");
    EXPECT_EQ(Line(24, false).text, "");  // no online answer: no online target
}

TEST_F(ScoreDisplayTest, OnlineTargetShowsItsHolder) {
    const int online[5] = {900, 800, 700, 0, 0};
    for (int r = 0; r < 5; ++r) {
        YORV_OnScore[40 + r] = online[r];
        YORV_OnName[40 + r] = rt::String(std::string("P") + std::to_string(r));
    }
    Show(750);
    EXPECT_EQ(Line(24, false).text, "800");
    EXPECT_EQ(Line(8, false).text, "P1");
}

TEST_F(ScoreDisplayTest, ShownScoreEasesAndLivesShowAtMostThree) {
    plr[kPlrScore] = 60;
    plr[kPlrLives] = 5;
    Sprtup = 0;
    ShowScores(1, 1, 0, 0, 0, 0);
    EXPECT_EQ(plr[kPlrShownScore], 10);  // a sixth of the way
    EXPECT_EQ(LifeIcons(), 3);
    for (int i = 0; i < 30; ++i) ShowScores(1, 1, 0, 0, 0, 0);
    EXPECT_EQ(plr[kPlrShownScore], 60);  // snapped within 1

    YORV_ScreenshotMode = 1;
    plr[kPlrScore] = 120;
    Sprtup = 0;
    ShowScores(1, 1, 0, 0, 0, 0);
    EXPECT_EQ(Sprtup, 0);
    EXPECT_EQ(plr[kPlrShownScore], 60);
}
