// The game's command line: every option is parsed here, in one place.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/Script.h"

namespace host {

struct LaunchOptions {
    int frames = 0;  // end after this update; 0 = run until quit
    bool fixedClock = false;
    std::vector<ScriptEvent> script;
    bool help = false;
};

struct ParseResult {
    std::optional<LaunchOptions> options;
    std::string error;  // set when options is empty
};

ParseResult ParseOptions(int argc, const char* const* argv);
const char* UsageText();

}  // namespace host
