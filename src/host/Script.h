// Automation scripts: timed input and screenshots delivered to the running game, one event per
// line, each before the update with the given number. Input lines become the same neutral
// events the window backend delivers.
#pragma once

#include <string>
#include <vector>

#include "host/Event.h"

namespace host {

enum class ScriptCommand { Input, Screenshot, Quit };

struct ScriptEvent {
    int update = 0;  // 1 = before the first update
    ScriptCommand command = ScriptCommand::Quit;
    Event input;       // Input: the event handed to the host
    std::string file;  // Screenshot: the PNG file
};

struct ScriptParse {
    std::vector<ScriptEvent> events;
    std::string error;  // "FILE:LINE: ..." when the script is unusable
};

ScriptParse ParseScript(const std::string& text, const std::string& fileName);
ScriptParse LoadScript(const std::string& fileName);

}  // namespace host
