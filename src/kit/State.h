// The game shell's state: modes, switches, settings, frame statistics and score tables.
#pragma once

#include <array>

namespace yorv {

extern int YORV_GameNum;
extern int YORV_Loader;     // loading-screen stage; 0 once everything is loaded
extern int YORV_GameMode;   // 0 menu, 11 starting a run, 10 playing, 1 leaving a run
extern int YORV_OptCred;    // overlay: 0 none, 1 options, 2 credits, 3 name entry
extern int YORV_AllowName, HasQuit, YORV_AllowMouseControl, YORV_MixControls;
extern int YORV_DebugMode;
extern int YORV_ScreenshotMode;
extern int YORV_Fullscreen;
extern int YORV_ForceSend;
extern int YORV_CanSend;
extern int YORV_EndofGame, YORV_EndReason, YORV_Paused;
extern int YORV_GameType;   // difficulty of the current run: 1 Easy, 2 Normal, 3 Hard
extern int YORV_LastRank, YORV_LastPlay;
extern int YORV_MusicPlaying;

extern std::array<int, 256> YORV_Set;      // settings; entries 0-200 are saved
extern std::array<int, 50> YORV_MenuPos;
extern std::array<int, 50> kdis, mdis;     // release locks of keys and pointer
extern std::array<float, 50> YORV_Data;    // frame statistics
extern std::array<int, 10000> YORV_Score;  // 20 entries per difficulty
extern std::array<int, 10> Joy_Disable;

// Settings indexes.
enum Setting {
    kSetMusicVolume = 0,
    kSetEffectVolume = 1,
    kSetPlays = 5,
    kSetGameNumber = 6,
    kSetInvertLeftStick = 11,
    kSetInvertRightStick = 12,
    kSetOverscan = 21,
    kSetDebugMode = 22,
    kSetScreenshotMode = 23,
};

// Frame statistics indexes.
enum Statistic {
    kUpdatesPerSecond = 1,
    kRendersPerSecond = 2,
    kRecordsReplayed = 3,
    kUpdateSampleTime = 6,
    kRenderSampleTime = 7,
    kUpdatesSinceSample = 8,
    kRendersSinceSample = 9,
    kUpdatesSinceStart = 48,
    kRendersSinceStart = 49,
};

void SetDefaults();
void UpdateWorld();
void FullscreenFlip();
void LoadScreen();
// Enters score (and its second figure) into the tables of difficulty 1..3; returns the rank
// among the five best (0..4), or -1 when it did not beat the fifth.
int RecordScore(int difficulty, int score, int second);
// Records the finished run and returns to the menu.
void GotoMenu();

}  // namespace yorv
