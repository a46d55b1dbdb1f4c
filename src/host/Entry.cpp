/*
 * Runs the process. Options that need no window (a bad command line, help, version, a level dump)
 * return at once. Otherwise the data folder and state file are set, a run is requested at the
 * chosen difficulty, and a GLFW platform and a Host are built before the runtime's main runs, so
 * app calls made inside it reach that host. The loop starts only if an application object was
 * handed over.
 */
#include "host/Entry.h"

#include <cstdio>
#include <string>

#include "world/LevelDump.h"
#include "world/RunFlow.h"
#include "host/App.h"
#include "host/Host.h"
#include "host/Options.h"
#include "host/glfw/GlfwPlatform.h"
#include "io/Files.h"
#include "runtime/Error.h"
#include "sys/Platform.h"

namespace host {

namespace {

constexpr int kUsageExitStatus = 2;
constexpr int kMissingDataExitStatus = 1;

// The runtime's entry: signal handler, locale, then the game's main function.
void vo_std_main() {
    sys::InstallFatalSignalHandler(rt::sighandler);
    sys::SetCharLocale();
    app::voMain();
}

}  // namespace

int Main(int argc, char** argv) {
    ParseResult parsed = ParseOptions(argc, argv);
    if (!parsed.options) {
        std::fprintf(stderr, "orvanel: %s\n", parsed.error.c_str());
        return kUsageExitStatus;
    }
    if (parsed.options->help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    if (parsed.options->version) {
        std::fputs(VersionText(), stdout);
        return 0;
    }
    if (const auto& dump = parsed.options->dumpLevel)
        return yorv::DumpLevel(dump->difficulty, dump->level, parsed.options->dumpText);
    // Without its pictures and sounds the game would only show a blank window.
    io::DataSearch data = io::FindDataDir();
    if (!data.found) {
        std::string tried;
        // Joins the searched folders with commas, e.g. {"a", "b"} gives "a, b".
        for (const std::string& folder : data.tried) tried += (tried.empty() ? "" : ", ") + folder;
        std::fprintf(stderr, "orvanel: the data folder is missing; looked in %s\n", tried.c_str());
        return kMissingDataExitStatus;
    }
    io::SetDataDir(rt::String::FromUtf8(*data.found));
    if (parsed.options->stateFile.empty())
        io::UsePlayersStateFile();
    else
        io::SetStateFile(parsed.options->stateFile);
    yorv::RequestRun(parsed.options->startDifficulty);
    GlfwPlatform platform;
    Host host(platform, {parsed.options->frames, parsed.options->fixedClock, parsed.options->script});
    try {
        vo_std_main();
    } catch (...) {
        Die();
    }
    // Host::Run never returns, so reaching the return means no App was set.
    if (host.App()) host.Run();
    return 0;
}

}  // namespace host
