// The thin operating-system layer: everything the engine needs from the OS that is not
// covered by GLFW, OpenGL or OpenAL. One implementation per platform lives beside this header.
#pragma once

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

// Replaces the file at path with bytes so that either the old or the new content survives a
// crash or a full disk. Returns 0, -1 when the file cannot be created, -2 on a short write.
int ReplaceFileAtomically(const std::string& path, std::string_view bytes);

// Installs handler for the fatal signals SIGSEGV, SIGILL and SIGFPE.
void InstallFatalSignalHandler(void (*handler)(int));

// Flushes the standard streams and ends the process without running destructors.
[[noreturn]] void ExitProcess(int status);

}  // namespace sys
