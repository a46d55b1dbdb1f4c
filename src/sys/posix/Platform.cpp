// POSIX implementation of the platform layer.
#include "sys/Platform.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sys {

std::string ExecutablePath() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<size_t>(n));
}

void OpenUrl(const std::string& url) {
    // Double fork so that the opener never becomes a zombie of the game.
    pid_t child = fork();
    if (child < 0) return;
    if (child == 0) {
        pid_t opener = 0;
        char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
        int rc = posix_spawnp(&opener, "xdg-open", nullptr, nullptr, argv, environ);
        _exit(rc == 0 ? 0 : 1);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

void SleepMillis(int milliseconds) {
    if (milliseconds <= 0) return;
    timespec remaining{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

void SetCharLocale() {
    if (!std::setlocale(LC_CTYPE, "en_US.UTF-8")) std::setlocale(LC_CTYPE, "");
}

LocalDate Now() {
    time_t t = time(nullptr);
    tm local{};
    localtime_r(&t, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

int ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
    std::string temp = path + ".tmp";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    bool complete = written == bytes.size() && fsync(fd) == 0;
    if (close(fd) != 0) complete = false;
    if (!complete || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return -2;
    }
    return 0;
}

void InstallFatalSignalHandler(void (*handler)(int)) {
    std::signal(SIGSEGV, handler);
    std::signal(SIGILL, handler);
    std::signal(SIGFPE, handler);
}

void ExitProcess(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace sys
