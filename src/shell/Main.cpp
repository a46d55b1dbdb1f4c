// The game's process entry: the command line (a level dump needs no window), the data folder and
// the record, then the window, the main loop and the application object. The exit status is 0,
// 1 when the data folder is missing, 2 for a bad command line; a run that opened its window ends
// the process itself.
#include <cstdio>
#include <memory>
#include <string>

#include "host/Host.h"
#include "host/glfw/GlfwPlatform.h"
#include "io/Files.h"
#include "runtime/Error.h"
#include "shell/MyGame.h"
#include "shell/Options.h"
#include "sys/Platform.h"
#include "world/LevelDump.h"
#include "world/RunFlow.h"

namespace {

constexpr int kUsageExitStatus = 2;
constexpr int kMissingDataExitStatus = 1;

}  // namespace

int main(int argc, char** argv) {
    yorv::ParseResult parsed = yorv::ParseOptions(argc, argv);
    if (!parsed.options) {
        std::fprintf(stderr, "orvanel: %s\n", parsed.error.c_str());
        return kUsageExitStatus;
    }
    const yorv::LaunchOptions& options = *parsed.options;
    if (options.help) {
        std::fputs(yorv::UsageText(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(yorv::VersionText(), stdout);
        return 0;
    }
    if (const auto& dump = options.dumpLevel) return yorv::DumpLevel(dump->difficulty, dump->level, options.dumpText);
    // Without its pictures and sounds the game would only show a blank window.
    io::DataSearch data = io::FindDataDir();
    if (!data.found) {
        std::string tried;
        for (const std::string& folder : data.tried) tried += (tried.empty() ? "" : ", ") + folder;
        std::fprintf(stderr, "orvanel: the data folder is missing; looked in %s\n", tried.c_str());
        return kMissingDataExitStatus;
    }
    io::SetDataDir(rt::String::FromUtf8(*data.found));
    if (options.stateFile.empty())
        io::UsePlayersStateFile();
    else
        io::SetStateFile(options.stateFile);
    yorv::RequestRun(options.startDifficulty);
    host::GlfwPlatform platform;
    host::Host host(platform, {options.frames, options.fixedClock, options.script});
    try {
        sys::InstallFatalSignalHandler(rt::sighandler);
        sys::SetCharLocale();
        host.SetApp(std::make_unique<yorv::MyGame>());
    } catch (...) {
        host::Die();
    }
    host.Run();
}
