// orvanel-score-server: the HTTP server behind the game's online score tables.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "HttpServer.h"
#include "Options.h"
#include "ScoreService.h"
#include "ScoreStore.h"

using namespace scoreserver;

namespace {

std::int64_t NowMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void PrintLine(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

int Serve(const Options& options) {
    std::filesystem::path database = options.database.empty() ? DefaultDatabasePath() : options.database;
    if (database.has_parent_path()) std::filesystem::create_directories(database.parent_path());
    std::unique_ptr<ScoreStore> store = OpenStore(database.string());
    ScoreService service(*store, NowMillis);
    HttpServer server(
        options.server, [&service](std::string_view head) { return service.Handle(head); }, PrintLine);
    server.StopOnSignals();
    PrintLine("orvanel-score-server listening on " + options.server.bind + " port " + std::to_string(server.Port()) +
              ", tables in " + database.string());
    server.Run();
    PrintLine("orvanel-score-server stopped");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    std::optional<Options> options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "orvanel-score-server: %s (see --help)\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    try {
        return Serve(*options);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "orvanel-score-server: %s\n", failure.what());
        return 1;
    }
}
