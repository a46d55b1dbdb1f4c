#include "Options.h"

#include <charconv>
#include <cstdlib>

namespace scoreserver {

namespace {

std::optional<int> Number(const std::string& text, int low, int high) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

}  // namespace

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--help") {
            options.help = true;
            continue;
        }
        if (option != "--port" && option != "--bind" && option != "--db" && option != "--timeout") {
            error = "unknown option: " + option;
            return std::nullopt;
        }
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            error = option + " needs a value";
            return std::nullopt;
        }
        const std::string& value = args[++i];
        if (option == "--bind") {
            options.server.bind = value;
        } else if (option == "--db") {
            options.database = value;
        } else {
            std::optional<int> number = option == "--port" ? Number(value, 0, 65535) : Number(value, 1, 3600);
            if (!number) {
                error = "bad value for " + option + ": " + value;
                return std::nullopt;
            }
            if (option == "--port")
                options.server.port = *number;
            else
                options.server.timeoutMillis = *number * 1000;
        }
    }
    return options;
}

std::string UsageText() {
    return "Usage: orvanel-score-server [options]\n"
           "Keeps the online score tables of Orvanel and answers the game's submissions.\n"
           "  --port N        TCP port to listen on (default 8514; 0 picks a free one)\n"
           "  --bind ADDRESS  numeric address to listen on (default 127.0.0.1; 0.0.0.0 for all)\n"
           "  --db FILE       SQLite file of the tables (default " +
           DefaultDatabasePath() +
           ")\n"
           "  --timeout S     seconds a client has to send its request (default 10)\n"
           "  --help          show this text\n";
}

std::string DefaultDatabasePath() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::string(data) + "/orvanel/scores.sqlite";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/orvanel/scores.sqlite";
    return "orvanel-scores.sqlite";
}

}  // namespace scoreserver
