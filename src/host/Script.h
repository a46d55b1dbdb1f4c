// Automation scripts: timed input and screenshots delivered to the running game, one event per
// line, each before the update with the given number.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace host {

enum class ScriptAction { KeyDown, KeyUp, Char, MouseDown, MouseUp, MouseMove, Close, Screenshot, Quit };

struct ScriptEvent {
    int update = 0;  // 1 = before the first update
    ScriptAction action = ScriptAction::Quit;
    int code = 0;    // key code, character or mouse button
    float x = 0, y = 0;
    std::string file;  // screenshot file
};

struct ScriptParse {
    std::vector<ScriptEvent> events;
    std::string error;  // "FILE:LINE: ..." when the script is unusable
};

ScriptParse ParseScript(const std::string& text, const std::string& fileName);
ScriptParse LoadScript(const std::string& fileName);

}  // namespace host
