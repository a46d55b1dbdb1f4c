/*
 * Parses automation scripts line by line. A '#' starts a comment and blank lines are skipped;
 * every other line is split on whitespace into an update number, a verb from kVerbs and its
 * arguments. The first bad line empties the event list and yields a "FILE:LINE: message" error, so
 * a script is used whole or not at all. Events keep file order, and nothing sorts them by update.
 */
#include "host/Script.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace host {

namespace {

// What a verb makes: a command, and for Input an event of the given kind.
struct Verb {
    const char* name;
    ScriptCommand command;
    EventKind kind;
    // Empty for verbs without arguments, which also drops the space before them in the usage
    // message.
    const char* arguments;  // what follows the verb, for messages and parsing
};

// kind matters only for Input rows; ParseLine returns for Screenshot and Quit before reading it.
constexpr Verb kVerbs[] = {
    {"key-down", ScriptCommand::Input, EventKind::KeyDown, "CODE"},
    {"key-up", ScriptCommand::Input, EventKind::KeyUp, "CODE"},
    {"char", ScriptCommand::Input, EventKind::Char, "CODEPOINT"},
    {"mouse-down", ScriptCommand::Input, EventKind::MouseDown, "BUTTON X Y"},
    {"mouse-up", ScriptCommand::Input, EventKind::MouseUp, "BUTTON X Y"},
    {"mouse-move", ScriptCommand::Input, EventKind::MouseMove, "X Y"},
    {"close", ScriptCommand::Input, EventKind::Close, ""},
    {"screenshot", ScriptCommand::Screenshot, EventKind::Close, "FILE.png"},
    {"quit", ScriptCommand::Quit, EventKind::Close, ""},
};

// The whole word must be a number: "12" gives 12, "12a" and "+3" fail, and "-1" parses and is then
// rejected by the callers' range checks.
bool ParseInt(const std::string& word, int& value) {
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc() && end == word.data() + word.size();
}

bool ParseFloat(const std::string& word, float& value) {
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc() && end == word.data() + word.size();
}

// Parses one non-empty line; returns "" or what was expected.
std::string ParseLine(const std::vector<std::string>& words, ScriptEvent& event) {
    if (!ParseInt(words[0], event.update) || event.update < 1)
        return "expected an update number of 1 or more, found '" + words[0] + "'";
    if (words.size() < 2) return "expected an event after the update number";
    const Verb* verb = nullptr;
    // The verb names are distinct, so at most one row matches.
    for (const Verb& v : kVerbs)
        if (words[1] == v.name) verb = &v;
    if (!verb)
        return "unknown event '" + words[1] +
               "' (expected key-down, key-up, char, mouse-down, mouse-up, mouse-move, close, screenshot or quit)";
    event.command = verb->command;
    std::vector<std::string> args(words.begin() + 2, words.end());
    // For example "mouse-move" gives "expected 'mouse-move X Y'", and "close" gives "expected
    // 'close'".
    std::string usage = std::string("expected '") + verb->name + (*verb->arguments ? " " : "") + verb->arguments + "'";
    if (verb->command == ScriptCommand::Screenshot) {
        // Needs exactly one argument of at least five characters ending in lowercase ".png":
        // "a.png" passes, while ".png" alone and "a.PNG" fail.
        if (args.size() != 1 || args[0].size() < 5 || args[0].compare(args[0].size() - 4, 4, ".png") != 0)
            return usage;
        event.file = args[0];
        return {};
    }
    // The empty string means success, the same as every other accepted line.
    if (verb->command == ScriptCommand::Quit) return args.empty() ? "" : usage;
    Event& input = event.input;
    input.kind = verb->kind;
    switch (verb->kind) {
    case EventKind::KeyDown:
    case EventKind::KeyUp:
        // The check runs after ParseInt has stored code, but any failure here rejects the whole
        // script anyway.
        if (args.size() != 1 || !ParseInt(args[0], input.code) || input.code < 1 || input.code > 511)
            return usage + " with a key code from 1 to 511";
        break;
    case EventKind::Char:
        if (args.size() != 1 || !ParseInt(args[0], input.code) || input.code < 1 || input.code > 0x10FFFF)
            return usage + " with a Unicode code point";
        break;
    case EventKind::MouseDown:
    case EventKind::MouseUp:
        if (args.size() != 3 || !ParseInt(args[0], input.code) || input.code < 0 || input.code > 2 ||
            !ParseFloat(args[1], input.x) || !ParseFloat(args[2], input.y))
            return usage + " with BUTTON 0, 1 or 2";
        break;
    case EventKind::MouseMove:
        if (args.size() != 2 || !ParseFloat(args[0], input.x) || !ParseFloat(args[1], input.y)) return usage;
        break;
    default:  // close
        if (!args.empty()) return usage;
        break;
    }
    return {};
}

}  // namespace

ScriptParse ParseScript(const std::string& text, const std::string& fileName) {
    ScriptParse result;
    std::istringstream lines(text);
    std::string line;
    // number counts every physical line, blank and comment lines included, so each error names the
    // line as it appears in the file.
    for (int number = 1; std::getline(lines, line); ++number) {
        // Drops everything from the first '#', even a '#' inside a screenshot file name.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream wordStream(line);
        std::vector<std::string> words;
        for (std::string word; wordStream >> word;) words.push_back(word);
        if (words.empty()) continue;
        ScriptEvent event;
        std::string problem = ParseLine(words, event);
        if (!problem.empty()) {
            result.events.clear();
            result.error = fileName + ":" + std::to_string(number) + ": " + problem;
            return result;
        }
        result.events.push_back(event);
    }
    return result;
}

ScriptParse LoadScript(const std::string& fileName) {
    std::ifstream file(fileName, std::ios::binary);
    // A missing or unreadable file gives an error and no events.
    if (!file) return {{}, fileName + ": cannot read the script file"};
    std::ostringstream text;
    text << file.rdbuf();
    return ParseScript(text.str(), fileName);
}

}  // namespace host
