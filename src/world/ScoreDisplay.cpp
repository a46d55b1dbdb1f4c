#include "world/ScoreDisplay.h"

#include <array>
#include <cmath>

#include "kit/Draw.h"
#include "kit/State.h"
#include "runtime/String.h"
#include "world/World.h"

namespace yorv {

namespace {

constexpr int kIcons = 90;
constexpr int kLifeFrame = 8;

// Decimal text of a number, made again only when the number changes.
class NumberText {
public:
    const rt::String& Of(int value) {
        if (!made_ || value != value_) {
            text_ = rt::String(value);
            value_ = value;
            made_ = true;
        }
        return text_;
    }

private:
    rt::String text_;
    int value_ = 0;
    bool made_ = false;
};

// The next entry of a best-first table of five to beat, found from the bottom: 1..5.
int TargetRank(const int* table, int score) {
    for (int k = 5; k >= 2; --k)
        if (table[k - 1] != 0 && score <= table[k - 1]) return k;
    return 1;
}

void TargetColour(int target, int score) {
    if (target != 0 && score <= target)
        SetCol(255, 255, 100, 0.75f);
    else
        SetCol(100, 180, 255, 0.75f);  // passed the best, or nothing to beat
}

void DrawLives() {
    int lives = static_cast<int>(Hero(kPlrLives));
    float x = static_cast<float>(view.jscrw / 2);
    for (int i = 0; i < 3; ++i)
        if (lives >= i + 1) DrawImg(kIcons, x - 16 + 16.0f * i, 36, kLifeFrame);
}

// The shown score covers a sixth of the remaining distance per update and snaps within 1.
void EaseShownScore() {
    float shown = Hero(kPlrShownScore), score = Hero(kPlrScore);
    float next = shown - (shown - score) / 6;
    Hero(kPlrShownScore) = std::fabs(next - score) >= 1 ? next : score;
}

// The next online score to beat and its holder, once the server has answered.
void DrawOnlineTarget(int score) {
    static NumberText targetText;
    const int* table = &online.scores[20 * run.gameType];
    if (table[0] <= 0) return;
    int rank = TargetRank(table, score);
    int target = table[rank - 1];
    float x = static_cast<float>(view.jscrw / 2) - 128;
    TargetColour(target, score);
    Text(x, 24, targetText.Of(target), 1, 1, 0, 0);
    SetCol(255, 180, 100, 0.75f);
    Text(x, 8, online.names[20 * run.gameType + rank - 1], 1, 1, 0, 0);
}

// The next local score to beat and its place.
void DrawLocalTarget(int score) {
    static const std::array<rt::String, 5> kPlaces{"1st", "2nd", "3rd", "4th", "5th"};
    static NumberText targetText;
    const int* table = &player.scores[20 * run.gameType];
    int rank = TargetRank(table, score);
    int target = table[rank - 1];
    float x = static_cast<float>(view.jscrw / 2) + 128;
    TargetColour(target, score);
    Text(x, 24, targetText.Of(target), 1, 1, 0, 0);
    SetCol(255, 180, 100, 0.75f);
    Text(x, 8, kPlaces[rank - 1], 1, 1, 0, 0);
}

}  // namespace

int ShowScores(int showLives, int, int, int, int, int) {
    static NumberText scoreText;
    ResetDraw();
    if (flow.screenshotMode != 0) return 0;
    SetSize(0.15f);
    Alpha(0.75f);
    if (showLives == 1) DrawLives();
    SetSize(0.75f);
    SetCol(100, 255, 100, 0.75f);
    EaseShownScore();
    int shown = static_cast<int>(Hero(kPlrShownScore));
    Text(static_cast<float>(view.jscrw / 2), 16, scoreText.Of(shown), 1, 1, 0, 0);
    SetSize(0.35f);
    DrawOnlineTarget(shown);
    DrawLocalTarget(shown);
    return 0;
}

}  // namespace yorv
