/*
 * Turns the command line into LaunchOptions by walking argv from index 1 and stopping at the first
 * bad option with a message for the caller to print. A --script file is loaded and parsed here, so
 * its errors come back as option errors.
 */
#include "host/Options.h"

#include <charconv>
#include <cstring>

namespace host {

namespace {
// Accepts only text that is wholly a base-10 number of 1 or more: "12x", "0", a null argument and
// values too large for int all fail.
bool ParseCount(const char* text, int& count) {
    if (!text) return false;
    const char* end = text + std::strlen(text);
    auto [stop, ec] = std::from_chars(text, end, count);
    return ec == std::errc() && stop == end && count >= 1;
}
}  // namespace

const char* UsageText() {
    return "Usage: orvanel [options]\n"
           "  --frames N         end with status 0 after update N\n"
           "  --fixed-clock      advance the clock exactly 1/60 s per update, never sleep\n"
           "  --script FILE      deliver the timed input and screenshots of FILE\n"
           "  --help             show this text\n";
}

ParseResult ParseOptions(int argc, const char* const* argv) {
    LaunchOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        // Moves i past the consumed argument so the loop never reads it as an option; at the end
        // of argv it returns null without moving.
        auto nextArgument = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (option == "--help" || option == "-h") {
            options.help = true;
        } else if (option == "--fixed-clock") {
            options.fixedClock = true;
        } else if (option == "--frames") {
            if (!ParseCount(nextArgument(), options.frames))
                return {std::nullopt, "--frames expects a whole number of updates, 1 or more"};
        } else if (option == "--script") {
            const char* file = nextArgument();
            if (!file) return {std::nullopt, "--script expects a file name"};
            ScriptParse script = LoadScript(file);
            if (!script.error.empty()) return {std::nullopt, script.error};
            options.script = std::move(script.events);
        } else {
            return {std::nullopt, "unknown option '" + option + "' (see --help)"};
        }
    }
    return {options, {}};
}

}  // namespace host
