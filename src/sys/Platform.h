// The thin operating-system layer: everything the engine needs from the OS that is not
// covered by GLFW, OpenGL or OpenAL. One implementation per platform lives beside this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sys {

// Absolute path of the running executable, or "" when the OS does not say.
std::string ExecutablePath();

// Hands an address to the desktop's default handler without a shell; reports nothing.
void OpenUrl(const std::string& url);

// Blocks the calling thread for the given number of milliseconds (0 or less returns at once).
void SleepMillis(int milliseconds);

// Character-classification locale: "en_US.UTF-8", else the environment's default.
void SetCharLocale();

struct LocalDate {
    int year, month, day, hour, minute, second;
};
LocalDate Now();

struct FileWrite {
    int status = 0;       // 0 written; -1 nothing could be created or opened; -2 the write failed
    std::string problem;  // what failed and why, when status is not 0
};
// What ReplaceFileAtomically does with a symbolic link at path.
enum class LinkAtPath {
    Follow,   // the file it names is replaced, so a linked file stays linked
    Replace,  // the link itself gives way to the new file; nothing it names is written
};
// Replaces the file at path with bytes so that either the old or the new content survives a
// crash or a full disk: a new file of a unique name beside it, written, synced and renamed over
// it. The new file keeps the old one's permissions (a new one gets 0666 under the umask).
// Where the folder takes no new file but the file itself is writable, the file is rewritten in
// place. Anything at path that is neither a regular file nor a link is left alone.
FileWrite ReplaceFileAtomically(const std::string& path, std::string_view bytes, LinkAtPath links = LinkAtPath::Follow);
// Removes the new files an interrupted ReplaceFileAtomically of path left beside it: regular
// files of its own naming, of this user and untouched for at least olderThanSeconds (another
// process may be saving right now). Links are never followed. The number removed.
int RemoveStaleReplacements(const std::string& path, long olderThanSeconds);

struct FileRead {
    enum class Result { Read, Missing, Refused };
    Result result = Result::Missing;
    std::string bytes;
    std::string problem;  // why it was refused
};
// Reads a whole regular file of at most maxBytes. FIFOs, devices, folders and larger files are
// refused without being read, so a hostile path can neither block nor fill memory.
FileRead ReadRegularFile(const std::string& path, size_t maxBytes);

// Creates the folder path and its missing parents with mode (under the umask). "" when path is
// a folder afterwards, else what failed.
std::string MakeFolders(const std::string& path, unsigned mode);

// While it lives, standard error goes to /dev/null: for libraries that report every failed
// attempt there when the program has one line of its own to say.
class SilencedStandardError {
public:
    SilencedStandardError();
    ~SilencedStandardError();
    SilencedStandardError(const SilencedStandardError&) = delete;
    SilencedStandardError& operator=(const SilencedStandardError&) = delete;

private:
    int saved_ = -1;  // the real standard error
};

// Installs handler for the fatal signals SIGSEGV, SIGILL and SIGFPE.
void InstallFatalSignalHandler(void (*handler)(int));

// Flushes the standard streams and ends the process without running destructors.
[[noreturn]] void ExitProcess(int status);

}  // namespace sys
