/*
 * Draws the local score board for the difficulty highlighted in the menu and, while online.board
 * is 1, a mirrored online board beside it. Scores sit in blocks of 20 entries per index t, which
 * is the highlight plus one. The first five entries of a block are the best rows and the next five
 * feed the recent chart. The local row matching flow.lastPlay and flow.lastRank, and online rows
 * equal to the local best, sway with a time-based wobble.
 */
#include "shell/ScoreBoard.h"

#include <array>
#include <cmath>

#include "kit/Draw.h"
#include "kit/Ports.h"
#include "kit/ScreenArt.h"
#include "kit/State.h"
#include "runtime/String.h"

namespace yorv {

namespace {

constexpr float kD2R = 0.017453292f;
constexpr int kRows = 5;

struct Wobble {
    float dx = 0, dy = 0;
};

Wobble WobbleNow(bool on) {
    if (!on) return {};
    double ms = Millisecs();
    // dx swings 3 units either way and dy 1, at different rates, so a marked row drifts in a loop;
    // an unmarked row gets zero offsets.
    return {static_cast<float>(3 * std::sin(ms / 3 * kD2R)), static_cast<float>(-std::cos(ms / 4.5 * kD2R))};
}

// A score right-aligned in a field of eight characters; longer numbers lose their leading digits.
rt::String ScoreField(int score) { return rstr(rt::String(score), 8, " "); }

void LocalRows(float x, int o, int t) {
    SetSize(0.5f);
    for (int i = 0; i < kRows; ++i) {
        Wobble w = WobbleNow(t == flow.lastPlay && i == flow.lastRank);
        Text(x - 56 + w.dx, static_cast<float>(o + 40 + 28 * i) + w.dy, ScoreField(player.scores[20 * t + i]), 1, 1, 0, 0);
    }
}

// Five stars for the recent scores, newest first, on the board's foot, each raised by its share of the
// best score.
void RecentChart(float x, float y, int t) {
    // A best of 0 becomes 1 to keep the division defined; with best 1000, a recent 500 gives share
    // 0.5 and lifts its star 20 units.
    int best = player.scores[20 * t] != 0 ? player.scores[20 * t] : 1;
    SetSize(0.4f);
    for (int i = 0; i < kRows; ++i) {
        Ink(i + 1, 1);
        SetRot(15.0f * i);
        float share = static_cast<float>(player.scores[20 * t + 5 + i]) / static_cast<float>(best);
        DrawImg(kStarSheet, x - 100 + 22.0f * i, y + 112 - share * 40, 0);
    }
}

// Drawn mirrored, its rows on the right half.
void OnlineBoard(float xo, float y, int t, bool rows) {
    int o = static_cast<int>(y - 96);
    ResetDraw();
    SetSize(-1, 1);
    DrawImg(kBoardPicture, xo, y, 0);
    SetSize(0.45f);
    Text(xo + 64, static_cast<float>(o), "Online", 1, 1, 0, 0);
    if (!rows) return;
    float column = xo + 56;
    for (int i = 0; i < kRows; ++i) {
        int entry = 20 * t + i;
        // Every online row whose score equals the local best sways, so ties can mark several rows.
        Wobble w = WobbleNow(online.scores[entry] == player.scores[20 * t]);
        float row = static_cast<float>(o + 30 + 38 * i) + w.dy;
        Text(column - 50 + w.dx, row, online.names[entry], 0, 1, 0, 0);
        Text(column + w.dx, row + 16, ScoreField(online.scores[entry]), 1, 1, 0, 0);
    }
}

}  // namespace

int Draw_Scoreboard(float x, float y, float onlineX, float onlineY) {
    int o = static_cast<int>(y - 96);
    int e = flow.menuPos[kMenuListHighlight];
    int t = e + 1;
    // A highlight outside 0 to the list length, such as -1, leaves only the board pictures and
    // headings drawn.
    bool rows = e >= 0 && e < flow.menuPos[kMenuListLength];
    ResetDraw();
    DrawImg(kBoardPicture, x, y, 0);
    SetSize(0.5f);
    Text(x - 64, static_cast<float>(o), "Top 5", 1, 1, 0, 0);
    if (rows) {
        LocalRows(x, o, t);
        RecentChart(x, y, t);
    }
    if (online.board == 1) OnlineBoard(onlineX, onlineY, t, rows);
    return 0;
}

}  // namespace yorv
