// The score server's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "HttpServer.h"

namespace scoreserver {

struct Options {
    ServerConfig server;
    std::string database;  // "" until chosen: DefaultDatabasePath() then
    bool help = false;
};

// nullopt after writing a message to error for an unknown option, a missing or a bad value.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);

std::string UsageText();

// $XDG_DATA_HOME/orvanel/scores.sqlite, else ~/.local/share/orvanel/scores.sqlite, else
// "orvanel-scores.sqlite" in the current folder.
std::string DefaultDatabasePath();

}  // namespace scoreserver
