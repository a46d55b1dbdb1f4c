// The score server's command line. Every option may also come from an environment variable
// (ORVANEL_SCORE_PORT for --port, and so on); a flag wins over its variable.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "HttpServer.h"
#include "Verifier.h"

namespace scoreserver {

struct Options {
    ServerConfig server;
    std::string database;        // "" until chosen: DefaultDatabasePath() then
    int submissionsPerMinute = 30;  // per client address; 0 for no limit
    int submissionBurst = 10;
    int lookupsPerMinute = 600;  // GETs of /api/ per client address; 0 for no limit
    int lookupBurst = 60;
    bool requireVerified = false;  // rank only scores a replay has verified
    int uploadQuotaMiB = 64;       // bytes of runs kept per client address and day; 0 for no limit
    VerifierConfig verifier;
    bool help = false;
    bool version = false;
    std::vector<std::string> admin;  // "admin COMMAND ARGS...": the command and its arguments
};

// Looks up an environment variable; nullptr when unset.
using Environment = std::function<const char*(const char* name)>;

// nullopt after writing a message to error for an unknown option, a missing or a bad value.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error,
                                    const Environment& environment = {});

std::string UsageText();

// $XDG_DATA_HOME/orvanel/scores.sqlite, else ~/.local/share/orvanel/scores.sqlite, else
// "orvanel-scores.sqlite" in the current folder.
std::string DefaultDatabasePath();

// A numeric IPv4 or IPv6 address written the one way the server writes peers; nullopt for
// anything else.
std::optional<std::string> CanonicalAddress(const std::string& text);

}  // namespace scoreserver
