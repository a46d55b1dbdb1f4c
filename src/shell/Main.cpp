// The game's process entry: the command line (a level dump and a verification need no window),
// the data folder and the record, then the window, the main loop and the application object. The
// exit status is 0, 1 when the data folder is missing or no window can be opened (e.g. no display),
// 2 for a bad command line or a replay that cannot be read; a verification exits 0 valid, 1 invalid, 2 unreadable; a run that opened its
// window ends the process itself.
#include <cstdio>
#include <memory>
#include <string>

#include "host/Host.h"
#include "host/glfw/GlfwPlatform.h"
#include "io/Files.h"
#include "replay/ReplayFile.h"
#include "replay/Verify.h"
#include "runtime/Error.h"
#include "shell/MyGame.h"
#include "shell/Options.h"
#include "shell/Watching.h"
#include "sys/Platform.h"
#include "world/LevelDump.h"
#include "world/RunFlow.h"

namespace {

constexpr int kUsageExitStatus = 2;
constexpr int kMissingDataExitStatus = 1;

// The window's platform, or null after saying on standard error why there can be none.
std::unique_ptr<host::GlfwPlatform> OpenPlatform() {
    try {
        return std::make_unique<host::GlfwPlatform>();
    } catch (const host::NoWindow& reason) {
        std::fprintf(stderr, "orvanel: cannot open a window: %s\n", reason.what());
        return nullptr;
    }
}

int VerifyReplay(const std::string& file) {
    sys::FileRead read = sys::ReadRegularFile(file, replay::Limits().fileBytes);
    replay::Verdict verdict;
    if (read.result == sys::FileRead::Result::Read)
        verdict = replay::Verify(std::span(reinterpret_cast<const std::uint8_t*>(read.bytes.data()), read.bytes.size()));
    else
        verdict.reason = "cannot read " + file + ": " + (read.problem.empty() ? "no such file" : read.problem);
    std::printf("%s\n", replay::VerdictJson(verdict).c_str());
    return replay::ExitStatusOf(verdict);
}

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
    if (!options.verifyFile.empty()) return VerifyReplay(options.verifyFile);
    std::optional<replay::Recording> toWatch;
    if (!options.replayFile.empty()) {
        std::string error;
        toWatch = yorv::ReadReplay(options.replayFile, error);
        if (!toWatch) {
            std::fprintf(stderr, "orvanel: cannot watch %s: %s\n", options.replayFile.c_str(), error.c_str());
            return yorv::kUnreadableReplay;
        }
    }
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
    std::unique_ptr<host::GlfwPlatform> platform = OpenPlatform();
    if (!platform) return host::kNoWindowExitStatus;
    host::Host host(*platform, {options.frames, options.fixedClock, options.script});
    try {
        sys::InstallFatalSignalHandler(rt::sighandler);
        sys::SetCharLocale();
        host.SetApp(std::make_unique<yorv::MyGame>(options.recordFile, std::move(toWatch)));
    } catch (...) {
        host::Die();
    }
    host.Run();
}
