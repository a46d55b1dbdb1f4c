// The game's command line: every option is parsed here, in one place.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/Script.h"

namespace yorv {

struct LaunchOptions {
    int frames = 0;  // end after this update; 0 = run until quit
    bool fixedClock = false;
    std::vector<host::ScriptEvent> script;
    bool help = false;
    bool version = false;
    // HOST[:PORT]: --score-server, else ORVANEL_SCORE_SERVER, else the build's default.
    std::string scoreServer = ORV_DEFAULT_SCORE_SERVER;
    std::string stateFile;  // the record instead of the player's own; "" for that
    struct LevelDump {
        int difficulty = 0;  // 0-3
        int level = 1;
    };
    std::optional<LevelDump> dumpLevel;  // print this level and exit without a window
    bool dumpText = false;               // with dumpLevel: a readable map instead of JSON
    int startDifficulty = 0;             // 1-3: start a run once loading is done; 0: the menu
    std::string recordFile;              // each finished run is written here too; "" for none
    std::string replayFile;              // watch this recorded run instead of playing
    std::string verifyFile;              // verify this recorded run without a window and exit
};

struct ParseResult {
    std::optional<LaunchOptions> options;
    std::string error;  // set when options is empty
};

ParseResult ParseOptions(int argc, const char* const* argv);
const char* UsageText();
// "orvanel 1.1.0"
const char* VersionText();

// The score server, HOST[:PORT], chosen by the last successful ParseOptions; until then the
// build's default.
const std::string& ScoreServer();

}  // namespace yorv
