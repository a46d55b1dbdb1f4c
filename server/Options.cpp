/*
 * Parses the score server's settings from one table of option specs, each naming a flag, its
 * environment variable, a value placeholder, its help and a function that checks and stores the
 * value. ParseOptions applies every set variable first and the command line after, so a flag given
 * in both places overwrites its variable. The same table drives Find and UsageText, so one new
 * entry adds the flag, its variable and its help at once. Numbers must be whole decimal text
 * within each option's inclusive range.
 */
#include "Options.h"

#include <arpa/inet.h>

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace scoreserver {

namespace {

// from_chars must consume the whole text, so "12x", " 12" and "+12" are refused, as are values
// outside the inclusive range low..high and numbers too large for an int.
std::optional<int> Number(const std::string& text, int low, int high) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

// One entry of the table that ParseOptions, Find and UsageText all read.
struct OptionSpec {
    const char* flag;
    const char* variable;
    const char* value;  // nullptr for a flag that takes none (its variable holds 1 or 0)
    const char* help;
    // Takes the value; false when it is not one the option accepts.
    std::function<bool(Options&, const std::string&)> apply;
};

// For ServerConfig fields; scale turns the unit the option takes into the one stored, as --timeout
// takes seconds and stores milliseconds, so "10" becomes 10000. The range applies before scaling,
// and 3600 * 1000 still fits in an int.
std::function<bool(Options&, const std::string&)> Integer(int low, int high, int scale, int ServerConfig::*field) {
    return [=](Options& options, const std::string& text) {
        std::optional<int> value = Number(text, low, high);
        if (value) options.server.*field = *value * scale;
        return value.has_value();
    };
}

// For fields of Options itself, stored unscaled.
std::function<bool(Options&, const std::string&)> Integer(int low, int high, int Options::*field) {
    return [=](Options& options, const std::string& text) {
        std::optional<int> value = Number(text, low, high);
        if (value) options.*field = *value;
        return value.has_value();
    };
}

// For VerifierConfig fields, stored unscaled.
std::function<bool(Options&, const std::string&)> Integer(int low, int high, int VerifierConfig::*field) {
    return [=](Options& options, const std::string& text) {
        std::optional<int> value = Number(text, low, high);
        if (value) options.verifier.*field = *value;
        return value.has_value();
    };
}

// The cores this process may run on.
int Cores() {
    // When the affinity mask cannot be read the default falls back to one verifier, and max keeps
    // it at one or more otherwise.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(CPU_COUNT(&set), 1);
}

// Built on first use and kept for the process; its order is the order ParseOptions applies
// variables and UsageText lists flags.
const std::vector<OptionSpec>& Specs() {
    static const std::vector<OptionSpec> specs = {
        {"--port", "ORVANEL_SCORE_PORT", "N", "TCP port to listen on (default 8514; 0 picks a free one)",
         Integer(0, 65535, 1, &ServerConfig::port)},
        {"--bind", "ORVANEL_SCORE_BIND",
         "ADDRESS", "numeric address to listen on (default 127.0.0.1; 0.0.0.0 or :: for all)",
         [](Options& o, const std::string& v) { return !(o.server.bind = v).empty(); }},
        {"--db", "ORVANEL_SCORE_DB",
         "FILE|URI", "SQLite file of the tables (its folder must exist) or a postgresql:// URI",
         [](Options& o, const std::string& v) { return !(o.database = v).empty(); }},
        {"--timeout", "ORVANEL_SCORE_TIMEOUT", "S", "seconds a client has to send its request (default 10)",
         Integer(1, 3600, 1000, &ServerConfig::timeoutMillis)},
        {"--workers", "ORVANEL_SCORE_WORKERS", "N", "database connections, one thread each (default 2)",
         Integer(1, 64, 1, &ServerConfig::workers)},
        {"--queue", "ORVANEL_SCORE_QUEUE",
         "N", "requests waiting for the database before more get 503 (default 1024)",
         Integer(1, 1 << 20, 1, &ServerConfig::queueLength)},
        {"--max-connections", "ORVANEL_SCORE_MAX_CONNECTIONS",
         "N", "open connections at most (default 4096, fewer when descriptors are fewer)",
         Integer(1, 1 << 20, 1, &ServerConfig::maxConnections)},
        {"--per-address", "ORVANEL_SCORE_PER_ADDRESS",
         "N", "open connections per client address (default 16; 0: no limit, nor on its share of uploads)",
         Integer(0, 1 << 20, 1, &ServerConfig::maxPerAddress)},
        {"--rate", "ORVANEL_SCORE_RATE", "N", "submissions a minute per client address (default 30; 0: no limit)",
         Integer(0, 1 << 24, &Options::submissionsPerMinute)},
        {"--burst", "ORVANEL_SCORE_BURST", "N", "submissions a client address may send at once (default 10)",
         Integer(1, 1 << 20, &Options::submissionBurst)},
        {"--api-rate", "ORVANEL_SCORE_API_RATE",
         "N", "lookups of /api/ a minute per client address (default 600; 0: no limit)",
         Integer(0, 1 << 24, &Options::lookupsPerMinute)},
        {"--api-burst", "ORVANEL_SCORE_API_BURST", "N", "lookups a client address may send at once (default 60)",
         Integer(1, 1 << 20, &Options::lookupBurst)},
        {"--trust-proxy", "ORVANEL_SCORE_TRUST_PROXY",
         "ADDRESS", "take the client's address from X-Forwarded-For when the peer is this proxy",
         [](Options& o, const std::string& v) {
             // Stores the address as CanonicalAddress writes it, so it compares as text with peer
             // addresses; a host name or anything not a numeric address is refused.
             std::optional<std::string> address = CanonicalAddress(v);
             if (address) o.server.trustedProxy = *address;
             return address.has_value();
         }},
        {"--require-verified", "ORVANEL_SCORE_REQUIRE_VERIFIED", nullptr,
         "rank only scores whose replay the server has played again",
         [](Options& o, const std::string& v) {
             // A variable may say 1, yes or true to turn this on and 0, no or false to turn it
             // off; any other word is a bad value. On the command line the flag takes no value and
             // is applied with "1".
             o.requireVerified = v == "1" || v == "yes" || v == "true";
             return o.requireVerified || v == "0" || v == "no" || v == "false";
         }},
        {"--verifiers", "ORVANEL_SCORE_VERIFIERS", "N", "replays verified at once (default: one per core)",
         Integer(1, 256, 1, &ServerConfig::verifiers)},
        {"--verify-queue", "ORVANEL_SCORE_VERIFY_QUEUE",
         "N", "replays waiting for verification before more get 503 (default 16)",
         Integer(1, 4096, 1, &ServerConfig::verifyQueueLength)},
        {"--verify-cpu", "ORVANEL_SCORE_VERIFY_CPU", "S", "CPU seconds one verification may use (default 10)",
         Integer(1, 3600, &VerifierConfig::cpuSeconds)},
        {"--verify-timeout", "ORVANEL_SCORE_VERIFY_TIMEOUT",
         "S", "seconds one verification may take in all (default 30)",
         Integer(1, 3600, &VerifierConfig::wallSeconds)},
        {"--verify-memory", "ORVANEL_SCORE_VERIFY_MEMORY",
         "MIB", "address space of one verification in MiB (default 1024)",
         Integer(64, 1 << 20, &VerifierConfig::memoryMiB)},
        {"--upload-quota", "ORVANEL_SCORE_UPLOAD_QUOTA",
         "MIB", "MiB of runs kept per client address and day, more get 429 (default 64; 0: no limit)",
         Integer(0, 1 << 20, &Options::uploadQuotaMiB)},
        {"--verifier", "ORVANEL_SCORE_VERIFIER",
         "PROGRAM", "runs the verification, e.g. a sandbox wrapper (default: this program)",
         [](Options& o, const std::string& v) { return !(o.verifier.program = v).empty(); }},
    };
    return specs;
}

// A linear search by exact flag text; there is no --flag=value form, so such a word is an unknown
// option.
const OptionSpec* Find(const std::string& flag) {
    for (const OptionSpec& spec : Specs())
        if (flag == spec.flag) return &spec;
    return nullptr;
}

}  // namespace

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error,
                                    const Environment& environment) {
    Options options;
    // The verifier default is set before variables and flags so that either can replace it.
    options.server.verifiers = Cores();
    for (const OptionSpec& spec : Specs()) {
        // A caller may pass its own lookup; without one the process environment is read.
        const char* value = environment ? environment(spec.variable) : std::getenv(spec.variable);
        // An unset or empty variable is skipped, so an empty one leaves the default in place.
        if (!value || !*value) continue;
        if (!spec.apply(options, value)) {
            error = std::string("bad value in ") + spec.variable + ": " + value;
            return std::nullopt;
        }
    }
    // Only a first word of admin starts the admin form; admin anywhere later is an unknown option.
    bool admin = !args.empty() && args[0] == "admin";
    for (size_t i = admin ? 1 : 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        // --help and --version take effect wherever they stand, and parsing goes on, so a later
        // bad option is still reported.
        if (option == "--help" || option == "--version") {
            (option == "--help" ? options.help : options.version) = true;
            continue;
        }
        // In the admin form each word not starting with -- is a command word, in order: "admin
        // backup out.sqlite --db s.sqlite" gives the words backup and out.sqlite. Outside it such
        // a word is an unknown option.
        if (admin && !option.starts_with("--")) {
            options.admin.push_back(option);
            continue;
        }
        const OptionSpec* spec = Find(option);
        if (!spec) {
            error = "unknown option: " + option;
            return std::nullopt;
        }
        // A flag without a value is set as if its variable held 1.
        if (!spec->value) {
            spec->apply(options, "1");
            continue;
        }
        // An empty next word counts as missing. Any other next word is taken as the value even
        // when it starts with --, so "--port --bind" reports a bad value for --port.
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            error = option + " needs a value";
            return std::nullopt;
        }
        // The pre-increment consumes the value so the loop does not read it as an option.
        const std::string& value = args[++i];
        if (!spec->apply(options, value)) {
            error = "bad value for " + option + ": " + value;
            return std::nullopt;
        }
    }
    // "admin" with no command word, as in "admin --db x", is an error unless help was asked for,
    // which lets Admin read words[0] without a check.
    if (admin && options.admin.empty() && !options.help) {
        error = "admin needs a command";
        return std::nullopt;
    }
    return options;
}

std::string UsageText() {
    std::string text =
        "Usage: orvanel-score-server [options]\n"
        "       orvanel-score-server admin remove-player IDENTITY [--db FILE|URI]\n"
        "       orvanel-score-server admin backup DESTINATION [--db FILE]\n"
        "Keeps the online score tables of Orvanel and answers the game's submissions.\n";
    auto line = [&text](std::string left, const std::string& help) {
        // Pads the flag column to 30 characters, or to one space past a longer flag, so the help
        // texts line up: "  --port N" is 10 characters and gets 20 spaces.
        left.resize(std::max<size_t>(left.size() + 1, 30), ' ');
        text += left + help + "\n";
    };
    for (const OptionSpec& spec : Specs())
        line(std::string("  ") + spec.flag + (spec.value ? std::string(" ") + spec.value : ""), spec.help);
    line("  --version", "show the version");
    line("  --help", "show this text");
    text += "Every option may also come from an environment variable; a flag wins over it:\n";
    for (const OptionSpec& spec : Specs())
        line(std::string("  ") + spec.flag, std::string(spec.variable) + (spec.value ? "" : " (1 or 0)"));
    text += "The default database is " + DefaultDatabasePath() + " (its folder is made when missing).\n";
    return text;
}

std::string DefaultDatabasePath() {
    // An empty XDG_DATA_HOME or HOME counts as unset, and the next choice applies.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::string(data) + "/orvanel/scores.sqlite";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/orvanel/scores.sqlite";
    // With neither variable the file lands in the current folder; its path then has no parent, so
    // Serve makes no folder for it.
    return "orvanel-scores.sqlite";
}

std::optional<std::string> CanonicalAddress(const std::string& text) {
    // 16 bytes hold an IPv6 address, so one buffer serves either family.
    unsigned char bytes[16];
    char out[INET6_ADDRSTRLEN];
    // Parsing and writing the bytes back gives one spelling per address: "0:0:0:0:0:0:0:1" comes
    // back as "::1". IPv4 is tried first, so a dotted address never takes an IPv6 form.
    if (inet_pton(AF_INET, text.c_str(), bytes) == 1 && inet_ntop(AF_INET, bytes, out, sizeof out)) return out;
    if (inet_pton(AF_INET6, text.c_str(), bytes) == 1 && inet_ntop(AF_INET6, bytes, out, sizeof out)) return out;
    return std::nullopt;
}

}  // namespace scoreserver
