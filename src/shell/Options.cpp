/*
 * Turns the command line into LaunchOptions and records the chosen score server for ScoreServer.
 * Parsing stops at the first bad option with a message that names it. Numbers go through
 * ParseInRange and servers through CheckServer, which splits HOST[:PORT] at the first colon and
 * checks each part. The ORVANEL_SCORE_SERVER variable is read only after the loop, and only when
 * no --score-server was given. The module-wide server value changes only when a whole parse
 * succeeds, so a failed parse leaves the previous choice, or the build's default, in place.
 */
#include "shell/Options.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace yorv {

namespace {

// A whole number from low to high.
bool ParseInRange(const char* text, int low, int high, int& value) {
    // Null is what nextArgument gives when the option is the last word, so a missing value fails
    // like a bad one.
    if (!text) return false;
    const char* end = text + std::strlen(text);
    // std::from_chars takes no leading spaces or '+' and stops at the first non-digit; requiring
    // stop == end rejects trailing text, so "12x" fails even though 12 was read. An empty string
    // fails with an error code.
    auto [stop, ec] = std::from_chars(text, end, value);
    return ec == std::errc() && stop == end && value >= low && value <= high;
}

std::string& ChosenScoreServer() {
    // Initialised once, on first use, to the build's default; ParseOptions overwrites it only
    // after a parse that succeeded.
    static std::string server = ORV_DEFAULT_SCORE_SERVER;
    return server;
}

// A host name or IPv4 address: letters, digits, '-', '_' and '.', nothing that could end up
// as a path, a user name or a new line in a request.
bool IsHostName(std::string_view host) {
    if (host.empty()) return false;
    for (char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') return false;
    return true;
}

bool IsPort(std::string_view text) {
    int port = 0;
    auto [stop, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    // The leading '-' test rejects a sign that from_chars would accept; "70000" parses but fails
    // the range, and an empty port (as in "HOST:") fails on !text.empty().
    return !text.empty() && text[0] != '-' && ec == std::errc() && stop == text.data() + text.size() &&
           port >= 1 && port <= 65535;
}

// "" when text is a valid HOST[:PORT], else what is wrong with it; source names where it came from.
std::string CheckServer(const char* text, const std::string& source) {
    if (!text) return source + " expects HOST[:PORT]";
    std::string_view server = text;
    // Only the first colon splits: in "a:b:1" the port text is "b:1", which IsPort rejects. With
    // no colon, substr(0, npos) is the whole text and no port is checked.
    size_t colon = server.find(':');
    if (!IsHostName(server.substr(0, colon)))
        return source + " expects HOST[:PORT], got '" + std::string(server) + "'";
    if (colon != std::string_view::npos && !IsPort(server.substr(colon + 1)))
        return source + " expects a port from 1 to 65535, got '" + std::string(server.substr(colon + 1)) + "'";
    return {};
}
}  // namespace

const char* UsageText() {
    return "Usage: orvanel [options]\n"
           "  --frames N         end with status 0 after update N\n"
           "  --fixed-clock      advance the clock exactly 1/60 s per update, never sleep\n"
           "  --script FILE      deliver the timed input and screenshots of FILE\n"
           "  --score-server HOST[:PORT]\n"
           "                     exchange scores with this server (default: ORVANEL_SCORE_SERVER,\n"
           "                     else " ORV_DEFAULT_SCORE_SERVER ")\n"
           "  --state FILE       keep settings, name and scores in FILE instead of\n"
           "                     $XDG_DATA_HOME/orvanel/.tavrenstate\n"
           "  --start DIFFICULTY skip the menu: start a run on 1 Easy, 2 Normal or 3 Hard\n"
           "  --dump-level DIFFICULTY LEVEL\n"
           "                     print level LEVEL (1 or more) of DIFFICULTY (0-3) as one JSON\n"
           "                     line and exit without opening a window\n"
           "  --text             with --dump-level: print a readable map instead\n"
           "  --record FILE      write each run this process plays to FILE (later runs to\n"
           "                     FILE.2, FILE.3, ...)\n"
           "  --replay FILE      watch the recorded run in FILE (hold Tab: four times as fast,\n"
           "                     Escape: leave); nothing is saved or submitted\n"
           "  --verify FILE      play the recorded run in FILE again without a window and print\n"
           "                     one JSON line; exit 0 valid, 1 invalid, 2 unreadable\n"
           "  --version          print the version\n"
           "  --help             show this text\n";
}

const char* VersionText() { return "orvanel " ORV_VERSION "\n"; }

ParseResult ParseOptions(int argc, const char* const* argv) {
    LaunchOptions options;
    bool serverGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        // Advances i past the value it returns, so the loop never reads that value as an option; a
        // value beginning with "--" is still taken as the value. Null at the end of argv.
        auto nextArgument = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (option == "--help" || option == "-h") {
            options.help = true;
        } else if (option == "--version") {
            options.version = true;
        } else if (option == "--fixed-clock") {
            options.fixedClock = true;
        } else if (option == "--frames") {
            if (!ParseInRange(nextArgument(), 1, INT32_MAX, options.frames))
                return {std::nullopt, "--frames expects a whole number of updates, 1 or more"};
        } else if (option == "--script") {
            const char* file = nextArgument();
            if (!file) return {std::nullopt, "--script expects a file name"};
            // The script file is read and checked now, so a bad script stops the launch with the
            // script loader's own message.
            host::ScriptParse script = host::LoadScript(file);
            if (!script.error.empty()) return {std::nullopt, script.error};
            options.script = std::move(script.events);
        } else if (option == "--score-server") {
            const char* server = nextArgument();
            std::string error = CheckServer(server, option);
            if (!error.empty()) return {std::nullopt, error};
            options.scoreServer = server;
            // Marks the command-line server as chosen so the environment variable is ignored; a
            // later --score-server still replaces this one.
            serverGiven = true;
        } else if (option == "--state") {
            const char* file = nextArgument();
            if (!file || !*file) return {std::nullopt, "--state expects a file name"};
            options.stateFile = file;
        } else if (option == "--start") {
            if (!ParseInRange(nextArgument(), 1, 3, options.startDifficulty))
                return {std::nullopt, "--start expects a difficulty: 1 Easy, 2 Normal or 3 Hard"};
        } else if (option == "--dump-level") {
            LaunchOptions::LevelDump dump;
            if (!ParseInRange(nextArgument(), 0, 3, dump.difficulty))
                return {std::nullopt, "--dump-level expects a difficulty from 0 to 3 and a level"};
            if (!ParseInRange(nextArgument(), 1, 1000000, dump.level))
                return {std::nullopt, "--dump-level expects a level number from 1 to 1000000"};
            options.dumpLevel = dump;
        } else if (option == "--text") {
            options.dumpText = true;
        } else if (option == "--record" || option == "--replay" || option == "--verify") {
            const char* file = nextArgument();
            if (!file || !*file) return {std::nullopt, option + " expects a file name"};
            // Picks which of the three file fields the shared checks fill; a repeated option
            // overwrites the earlier name.
            std::string& target = option == "--record" ? options.recordFile
                                  : option == "--replay" ? options.replayFile
                                                         : options.verifyFile;
            target = file;
        } else {
            return {std::nullopt, "unknown option '" + option + "' (see --help)"};
        }
    }
    // Checked after the loop so options can come in any order: --text before --dump-level is
    // accepted.
    if (options.dumpText && !options.dumpLevel) return {std::nullopt, "--text goes with --dump-level"};
    // startDifficulty is nonzero only after a valid --start, since ParseInRange allows 1 to 3
    // there; --verify is not part of this check.
    if (!options.replayFile.empty() && (options.startDifficulty != 0 || !options.recordFile.empty()))
        return {std::nullopt, "--replay plays a recorded run: it goes with neither --start nor --record"};
    const char* serverVariable = std::getenv("ORVANEL_SCORE_SERVER");
    // An empty variable counts as unset; a malformed one fails the parse, but only when no
    // --score-server overrides it.
    if (!serverGiven && serverVariable && *serverVariable) {
        std::string error = CheckServer(serverVariable, "ORVANEL_SCORE_SERVER");
        if (!error.empty()) return {std::nullopt, error};
        options.scoreServer = serverVariable;
    }
    // Reached only when every check passed, so ScoreServer never reports a server from a rejected
    // command line.
    ChosenScoreServer() = options.scoreServer;
    return {options, {}};
}

const std::string& ScoreServer() { return ChosenScoreServer(); }

}  // namespace yorv
