// The game's shared state, grouped by lifetime: the program's flow and switches, the player's
// profile (what the save record holds), the statistics of the updates and renders, and the online
// tables of the score server's last answer. The run's own state is the world's.
#pragma once

#include <array>

#include "runtime/String.h"

namespace yorv {

// YORV_GameMode.
enum class GameMode { Menu = 0, LeavingRun = 1, Playing = 10, StartingRun = 11 };
// YORV_OptCred: the screen open over the menu or the paused run.
enum class Overlay { None = 0, Options = 1, Credits = 2, NameEntry = 3 };

// Slots of YORV_MenuPos, the screens' positions and highlights. Slot 47 is shared: the options
// screen's scroll target is also the name entry's selected cell.
enum MenuSlot {
    kMenuPage = 0,           // 1 main page, 2 difficulty page
    kMenuMainHighlight = 1,  // entry of the main page
    kMenuListHighlight = 2,  // entry of the difficulty list, which the score board shows
    kMenuSlide = 5,          // slide offset between the two pages
    kMenuIntro = 10,         // intro animation; -64 outside the menu
    kMenuListLength = 12,    // entries of the difficulty list
    kPauseHighlight = 40,    // icon of the pause menu
    kPauseColumnX = 41,      // x of its icon column
    kPauseIdle = 42,         // updates without input
    kPauseCogSpin = 43,      // angle of the options icon
    kOptionsVelocity = 46,   // scroll velocity of the options list
    kOptionsTarget = 47,     // scroll target (row 0's position)
    kNameSelected = 47,      // selected cell of the name entry
    kOptionsPosition = 48,   // scroll position
    kOptionsHighlight = 49,  // highlighted row
};

// Where the program is: mode, overlay, loading stage, switches and the screens' positions.
// Written by the application object and the screens, and by the run flow as a run starts and ends.
struct Flow {
    int gameNum = 0;                  // YORV_GameNum, 514 once the application starts
    int loader = 1;                   // YORV_Loader: loading-screen stage, 0 once everything is loaded
    GameMode mode = GameMode::Menu;   // YORV_GameMode
    Overlay overlay = Overlay::None;  // YORV_OptCred
    int allowName = 0;                // YORV_AllowName: scores are sent under the player's name
    int hasQuit = 0;                  // HasQuit: the main page offers "Quit"
    int allowMouseControl = 1;        // YORV_AllowMouseControl: the pointer works as a stick
    int mixControls = 1;              // YORV_MixControls: the keyboard adds to joystick 0
    int debugMode = 0;                // YORV_DebugMode: the diagnostics line (F1)
    int screenshotMode = 0;           // YORV_ScreenshotMode: no score display and icons (F2)
    int fullscreen = 0;               // YORV_Fullscreen (F11)
    int lastRank = 0;                 // YORV_LastRank: the last run's place among the five best, or -1
    int lastPlay = 0;                 // YORV_LastPlay: the last run's difficulty
    std::array<int, 50> menuPos{};    // YORV_MenuPos, by MenuSlot
};
inline Flow flow;

// Indexes of YORV_Set; entries 0-200 are saved.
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
    kSetLoadingStarted = 100,
};

// Cells of the player's name; a cell holds the character code - 32.
inline constexpr int kNameCells = 13;

// The player's profile, all of it kept in the save record: settings, name, identity and local
// score tables. Written by the save record's loader, the options screen, the hot keys, the name
// entry and the end of a run.
struct Player {
    std::array<int, 256> settings{};  // YORV_Set, by Setting
    std::array<int, 16> name{};       // YORV_Username: character code - 32; entries 0..12 are the name
    int idA = 0;                      // YORV_UserIDA: creation date, YYYYMMDD
    int idB = 0;                      // YORV_UserIDB: creation time HHMMSS and a random 0..999
    std::array<int, 10000> scores{};  // YORV_Score: per difficulty d from 20d, the five best scores,
                                      // the five most recent and the second figures of the best
};
inline Player player;

// Frame statistics (YORV_Data), kept as the floats the diagnostics line has always shown. Written
// by the update's housekeeping and by every render.
struct Statistics {
    float updatesPerSecond = 0;
    float rendersPerSecond = 0;
    float recordsReplayed = 0;  // draw records the last render replayed
    float updateSampleTime = 0;
    float renderSampleTime = 0;
    float updatesSinceSample = 0;
    float rendersSinceSample = 0;
    float updatesSinceStart = 0;
    float rendersSinceStart = 0;
};
inline Statistics stats;

// Counts one update or one render: its total, and its rate once a second has passed since the
// last sample.
void CountFrame(float& sinceStart, float& sinceSample, float& sampleTime, float& perSecond);

// The online top-five tables of the score server's last answer, entry 20 * difficulty + rank.
// Written by the score exchange; the menu's difficulty list sets the number of tables.
struct OnlineTables {
    int levels = 3;                         // YORV_Levels: tables in use, rows 1..levels
    int board = 0;                          // YORV_OnlineBoard: 1 while they hold a valid answer
    std::array<int, 10000> scores{};        // YORV_OnScore
    std::array<rt::String, 10000> names{};  // YORV_OnName
};
inline OnlineTables online;

// The default settings: volumes 7, both sticks inverted, no overscan, no diagnostics line.
void SetDefaults();

}  // namespace yorv
