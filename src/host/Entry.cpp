#include <GLFW/glfw3.h>

#include <cstdio>

#include "world/LevelDump.h"
#include "world/RunFlow.h"
#include "host/App.h"
#include "host/GlfwGame.h"
#include "host/Options.h"
#include "runtime/Error.h"
#include "sys/Platform.h"

namespace host {

namespace {

constexpr int kUsageExitStatus = 2;

void OnGlfwError(int error, const char* message) {
    std::printf("GLFW Error: err=%i, msg=%s\n", error, message);
    std::fflush(stdout);
}

// The runtime's entry: signal handler, locale, then the game's main function.
void vo_std_main() {
    sys::InstallFatalSignalHandler(rt::sighandler);
    sys::SetCharLocale();
    app::voMain();
}

}  // namespace

int VoTavrenGame::Main(int argc, char** argv) {
    ParseResult parsed = ParseOptions(argc, argv);
    if (!parsed.options) {
        std::fprintf(stderr, "orvanel: %s\n", parsed.error.c_str());
        return kUsageExitStatus;
    }
    if (parsed.options->help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    if (const auto& dump = parsed.options->dumpLevel)
        return yorv::DumpLevel(dump->difficulty, dump->level, parsed.options->dumpText);
    yorv::RequestRun(parsed.options->startDifficulty);
    glfwSetErrorCallback(OnGlfwError);
    if (!glfwInit()) {
        rt::voPrint("glfwInit failed");
        sys::ExitProcess(rt::kErrorExitStatus);
    }
    auto game = std::make_unique<VoTavrenGame>(*parsed.options);
    try {
        vo_std_main();
    } catch (...) {
        glfwTerminate();
        Die();
    }
    if (game->Delegate()) game->Run();
    glfwTerminate();
    return 0;
}

}  // namespace host
