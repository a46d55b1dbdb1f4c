// Runs the real game executable as a child process (under the test's display) and collects its
// exit status and output. Used by the end-to-end tests of every subsystem.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct GameRun {
    int status = -1;        // exit status, or -1 when it had to be killed
    std::string output;     // standard output and standard error, interleaved
};

// Path of the game executable under test (from the ORV_GAME environment variable).
std::filesystem::path GameExecutable();

// A fresh empty folder under the system's temporary folder, removed on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Writes text to a file, replacing it.
void WriteFile(const std::filesystem::path& path, const std::string& text);
std::string ReadFile(const std::filesystem::path& path);

// A private X server (Xvfb, 24 bits, 1280 x 1024 unless given) for one game: a game that loses the
// focus to another window stops updating, so games under test never share a display. Full screen
// takes the display's size.
class PrivateDisplay {
public:
    explicit PrivateDisplay(const std::string& size = "1280x1024");
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    // ":N", or "" when no server could be started.
    const std::string& Name() const { return name_; }

private:
    int pid_ = -1;
    std::string name_;
};

struct GameSetup {
    std::filesystem::path executable;      // "" for GameExecutable()
    std::vector<std::string> environment;  // NAME=VALUE, over the test's own
    // The record in workingDir/.tavrenstate (through --state, unless args name one); false leaves
    // the game to find its own, for the tests of where that is.
    bool recordInWorkingDir = true;
};

// Starts the game with args in workingDir on display (a private one when null) and waits at most
// timeoutSeconds; a game still running then is killed. XDG_DATA_HOME is workingDir/data-home
// unless the setup gives it, so that no test reads or writes the real player's files.
GameRun RunGame(const std::vector<std::string>& args, const std::filesystem::path& workingDir,
                int timeoutSeconds = 60, const PrivateDisplay* display = nullptr, const GameSetup& setup = {});

}  // namespace testing_support
