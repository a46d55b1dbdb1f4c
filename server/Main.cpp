// orvanel-score-server: the HTTP server behind the game's online score tables, and the admin
// commands a host runs beside it.
#include <signal.h>
#include <sqlite3.h>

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
#include "SqliteStore.h"
#include "Verifier.h"
#include "sys/Platform.h"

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

// The database the options name. The default file's folder is made when missing, private as the
// player's data folder it may be (the game keeps its record there too); a folder named explicitly
// must exist, so a mistyped path is an error rather than a new, empty table.
std::string DatabaseLocation(const Options& options) {
    if (options.database.empty()) {
        std::filesystem::path path = DefaultDatabasePath();
        if (path.has_parent_path()) {
            std::string problem = sys::MakeFolders(path.parent_path().string(), 0700);
            if (!problem.empty()) throw StoreError(problem);
        }
        return path.string();
    }
    if (IsPostgresLocation(options.database)) return options.database;
    std::filesystem::path folder = std::filesystem::path(options.database).parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder))
        throw StoreError(options.database + ": no such folder: " + folder.string());
    return options.database;
}

int Serve(const Options& options) {
    // A write past the file-size limit fails with EFBIG, which the database reports like a full
    // disk, rather than ending the server.
    signal(SIGXFSZ, SIG_IGN);
    std::string location = DatabaseLocation(options);
    Ranking ranking = options.requireVerified ? Ranking::VerifiedOnly : Ranking::AllScores;
    std::vector<std::unique_ptr<ScoreStore>> stores, verifierStores;
    for (int i = 0; i < options.server.workers; ++i) stores.push_back(OpenStore(location, ranking));
    for (int i = 0; i < options.server.verifiers; ++i) verifierStores.push_back(OpenStore(location, ranking));
    std::string shown = stores.front()->Location();
    Metrics metrics;
    metrics.Players(stores.front()->Tables().players);
    ScoreService service(std::move(stores), std::move(verifierStores), NowMillis, metrics,
                         RateLimit(options.submissionsPerMinute, options.submissionBurst),
                         RateLimit(options.lookupsPerMinute, options.lookupBurst), options.verifier,
                         static_cast<std::int64_t>(options.uploadQuotaMiB) << 20, PrintLine);
    HttpServer server(
        options.server, [&service](Request request) { return service.Route(std::move(request)); }, PrintLine,
        metrics);
    server.StopOnSignals();
    PrintLine("orvanel-score-server listening on " + options.server.bind + " port " + std::to_string(server.Port()) +
              ", tables in " + shown + ", " + std::to_string(server.Capacity()) + " connections at most, " +
              std::to_string(options.server.verifiers) + " verifier(s)" +
              (options.requireVerified ? ", verified scores only" : ""));
    server.Run();
    service.StopVerifying();
    PrintLine("orvanel-score-server stopped");
    return 0;
}

// An admin command works on a database that exists: it never makes one.
std::unique_ptr<ScoreStore> OpenExisting(const Options& options) {
    std::string location = options.database.empty() ? DefaultDatabasePath() : options.database;
    if (!IsPostgresLocation(location) && !std::filesystem::is_regular_file(location))
        throw StoreError(location + ": no such database file");
    return OpenStore(location);
}

int Admin(const Options& options) {
    const std::vector<std::string>& words = options.admin;
    if (words[0] == "remove-player" && words.size() == 2) {
        std::unique_ptr<ScoreStore> store = OpenExisting(options);
        bool removed = store->RemovePlayer(words[1]);
        PrintLine((removed ? "removed player " : "no player ") + words[1] + " in " + store->Location());
        return removed ? 0 : 1;
    }
    if (words[0] == "backup" && words.size() == 2) {
        std::unique_ptr<ScoreStore> store = OpenExisting(options);
        auto* sqlite = dynamic_cast<SqliteStore*>(store.get());
        if (!sqlite) throw StoreError(store->Location() + ": back up PostgreSQL with pg_dump");
        if (std::filesystem::exists(words[1])) throw StoreError(words[1] + ": already exists");
        sqlite->Backup(words[1]);
        PrintLine("copied " + store->Location() + " to " + words[1]);
        return 0;
    }
    std::fprintf(stderr, "orvanel-score-server: unknown admin command: %s (see --help)\n", words[0].c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // A child the server started to verify one replay.
    if (argc == 2 && argv[1] == kVerifyFlag) return RunVerifyChild();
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
    if (options->version) {
        std::printf("orvanel-score-server %s (SQLite %s)\n", ORV_SCORE_SERVER_VERSION, sqlite3_libversion());
        return 0;
    }
    try {
        return options->admin.empty() ? Serve(*options) : Admin(*options);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "orvanel-score-server: %s\n", failure.what());
        return 1;
    }
}
