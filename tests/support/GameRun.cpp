/*
 * Starts the game and an Xvfb server as child processes with posix_spawn, and gives tests fresh
 * temporary folders and whole-file reads and writes. RunGame builds the child's environment from
 * the test's own and points DISPLAY at a private display, which it starts itself when none is
 * given. It sends the game's output into a log in the working folder, then polls for exit until a
 * deadline and kills the game after it. A PrivateDisplay must outlive any game run on it, since
 * its destructor stops the server.
 */
#include "GameRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

extern char** environ;

namespace testing_support {

// RunGame makes this absolute against the test's current folder, so the default names a file there
// rather than one found on PATH.
std::filesystem::path GameExecutable() {
    const char* path = std::getenv("ORV_GAME");
    return path ? std::filesystem::path(path) : std::filesystem::path("orvanel");
}

TempDir::TempDir() {
    std::random_device random;
    // create_directory returns false when the folder already exists, so a clashing random name
    // just draws again.
    for (;;) {
        path_ = std::filesystem::temp_directory_path() / ("orvanel-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(path_)) break;
    }
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

PrivateDisplay::PrivateDisplay(const std::string& size) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    // Xvfb writes its display number to this descriptor, which the child inherits.
    std::string fd = std::to_string(pipeFds[1]), screen = size + "x24";
    const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                          screen.c_str(), "-nolisten",  "tcp",      nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its copy of the write end so that the read below reaches end of file,
    // instead of blocking, if Xvfb exits without writing a number.
    close(pipeFds[1]);
    if (rc == 0) {
        pid_ = pid;
        // Xvfb writes the display number once it accepts connections.
        std::string number;
        char c;
        while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
        if (!number.empty()) name_ = ":" + number;
    }
    close(pipeFds[0]);
}

PrivateDisplay::~PrivateDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // Reaps the stopped server so no zombie process is left.
    waitpid(pid_, nullptr, 0);
}

GameRun RunGame(const std::vector<std::string>& args, const std::filesystem::path& workingDir,
                int timeoutSeconds, const PrivateDisplay* display, const GameSetup& setup) {
    std::unique_ptr<PrivateDisplay> own;
    if (!display) {
        own = std::make_unique<PrivateDisplay>();
        display = own.get();
    }
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) environment.push_back(*variable);
    // NAME=VALUE replacing any earlier value of NAME.
    auto set = [&](const std::string& variable) {
        // The name keeps its '=', so "DISPLAY=:5" removes "DISPLAY=..." entries but not
        // "DISPLAY2=...".
        std::string name = variable.substr(0, variable.find('=') + 1);
        std::erase_if(environment, [&](const std::string& v) { return v.rfind(name, 0) == 0; });
        environment.push_back(variable);
    };
    set("DISPLAY=" + display->Name());
    set("XDG_DATA_HOME=" + (workingDir / "data-home").string());
    for (const std::string& variable : setup.environment) set(variable);
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);

    // Absolute because the child changes into workingDir before exec, where a relative path would
    // be resolved against that folder.
    std::string executable =
        std::filesystem::absolute(setup.executable.empty() ? GameExecutable() : setup.executable).string();
    std::vector<std::string> words = {executable};
    bool stateGiven = std::find(args.begin(), args.end(), "--state") != args.end();
    if (setup.recordInWorkingDir && !stateGiven)
        words.insert(words.end(), {"--state", (workingDir / ".tavrenstate").string()});
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    std::filesystem::path log = workingDir / "game-output.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in order: fd 1 is opened on the log first and then copied to fd 2, so both
    // streams share one file offset and interleave.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
    pid_t pid = 0;
    GameRun run;
    int rc = posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // When the spawn fails, status stays -1 and output stays empty.
    if (rc != 0) return run;

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            // A death by signal maps to 128 plus its number, as shells do: SIGTERM (15) gives 143;
            // the timeout branch below leaves status at -1.
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    run.output = ReadFile(log);
    return run;
}

}  // namespace testing_support
