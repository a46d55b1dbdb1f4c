// The return from a finished run to the menu: the score enters the difficulty's tables, the play
// is counted and the save record is written.
#include "save/SaveRecord.h"
#include "save/ScoreExchange.h"
#include "kit/Controls.h"
#include "kit/State.h"
#include "world/World.h"
#include "audio/Audio.h"

namespace yorv {

int RecordScore(int difficulty, int score, int second) {
    int base = 20 * difficulty;
    int rank = -1;
    for (int r = 0; r < 5 && rank < 0; ++r)
        if (score > YORV_Score[base + r]) rank = r;
    if (rank >= 0) {
        // The best scores and their second figures move down one place from the rank on.
        for (int r = 4; r > rank; --r) {
            YORV_Score[base + r] = YORV_Score[base + r - 1];
            YORV_Score[base + 10 + r] = YORV_Score[base + 10 + r - 1];
        }
        YORV_Score[base + rank] = score;
        YORV_Score[base + 10 + rank] = second;
    }
    for (int r = 9; r > 5; --r) YORV_Score[base + r] = YORV_Score[base + r - 1];
    YORV_Score[base + 5] = score;
    return rank;
}

void GotoMenu() {
    YORV_GameMode = 0;
    audio::StopMusic();
    YORV_MusicPlaying = 0;
    LockKeys();
    int difficulty = YORV_GameType;
    YORV_LastPlay = difficulty;
    YORV_LastRank = RecordScore(difficulty, static_cast<int>(plr[50]), static_cast<int>(plr[52]));
    YORV_Set[kSetPlays] += 1;
    if (YORV_Set[kSetPlays] % 5 == 1 || YORV_LastRank == 0) SendScores(0);
    Save();
}

}  // namespace yorv
