// POSIX implementation of the platform layer.
#include "sys/Platform.h"

#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <random>
#include <spawn.h>
#include <sys/stat.h>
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

namespace {

std::string ErrorText(int error) { return std::strerror(error); }

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file path names once the symbolic links at its end are followed; nothing when they loop.
std::optional<std::string> FollowLinks(std::string path) {
    constexpr int kMaxLinks = 40;  // the kernel's own limit
    for (int links = 0; links < kMaxLinks; ++links) {
        char target[4096];
        ssize_t n = readlink(path.c_str(), target, sizeof target);
        // Not a link, or nothing there yet: this is the file.
        if (n < 0) return path;
        if (static_cast<size_t>(n) == sizeof target) return std::nullopt;
        std::string next(target, static_cast<size_t>(n));
        path = next.front() == '/' ? next : FolderOf(path) + "/" + next;
    }
    return std::nullopt;
}

bool WriteAll(int fd, std::string_view bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

// Writes, syncs and closes fd; errno tells what failed.
bool WriteSyncClose(int fd, std::string_view bytes, bool truncate) {
    bool ok = WriteAll(fd, bytes) && (!truncate || ftruncate(fd, static_cast<off_t>(bytes.size())) == 0) &&
              fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && ok) return false;
    errno = error;
    return ok;
}

// A new file beside target that no one else can have opened: a fresh name, never a link. Its name
// is target, "." and three dash-separated numbers, then ".tmp" (see IsReplacementOf).
int CreateUniqueFile(const std::string& target, std::string& name) {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + "." + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
               std::to_string(random() % 1000000) + ".tmp";
        int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// For a record whose folder takes no new file: written over, then cut to its new length. A crash
// halfway leaves a mixed file, which the record's checksums turn into defaults.
FileWrite RewriteInPlace(const std::string& target, std::string_view bytes, const std::string& createProblem) {
    int fd = open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {-1, createProblem};
    if (!WriteSyncClose(fd, bytes, true)) return {-2, "cannot write: " + ErrorText(errno)};
    return {};
}

// Whether name is one CreateUniqueFile gives for a file named base.
bool IsReplacementOf(std::string_view name, std::string_view base) {
    constexpr std::string_view kEnd = ".tmp";
    if (name.size() <= base.size() + 1 + kEnd.size() || !name.starts_with(base) || name[base.size()] != '.' ||
        !name.ends_with(kEnd))
        return false;
    std::string_view numbers = name.substr(base.size() + 1, name.size() - base.size() - 1 - kEnd.size());
    int groups = 1;
    bool digit = false;
    for (char c : numbers) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '-' && digit) {
            ++groups;
            digit = false;
        } else {
            return false;
        }
    }
    return digit && groups == 3;
}

}  // namespace

FileWrite ReplaceFileAtomically(const std::string& path, std::string_view bytes, LinkAtPath links) {
    std::optional<std::string> target = links == LinkAtPath::Follow ? FollowLinks(path) : std::optional(path);
    if (!target) return {-1, "too many levels of symbolic links"};
    struct stat old {};
    bool found = lstat(target->c_str(), &old) == 0;
    if (found && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) return {-1, "not a regular file"};
    // Only a link left in place by LinkAtPath::Replace is not a regular file here.
    bool exists = found && S_ISREG(old.st_mode);

    std::string temp;
    int fd = CreateUniqueFile(*target, temp);
    if (fd < 0) {
        int error = errno;
        std::string problem = "cannot create a file in " + FolderOf(*target) + ": " + ErrorText(error);
        // Only a folder that refuses new files; on a full disk the old record must stay whole.
        bool folderRefuses = error == EACCES || error == EPERM || error == EROFS;
        if (exists && folderRefuses) return RewriteInPlace(*target, bytes, problem);
        return {-1, problem};
    }
    if (exists && fchmod(fd, old.st_mode & 07777) != 0) {
        int error = errno;
        close(fd);
        unlink(temp.c_str());
        return {-1, "cannot set the permissions: " + ErrorText(error)};
    }
    if (!WriteSyncClose(fd, bytes, false)) {
        int error = errno;
        unlink(temp.c_str());
        return {-2, "cannot write: " + ErrorText(error)};
    }
    if (rename(temp.c_str(), target->c_str()) != 0) {
        int error = errno;
        unlink(temp.c_str());
        return {-2, "cannot replace it: " + ErrorText(error)};
    }
    // The rename itself reaches the disk only with its folder.
    int folder = open(FolderOf(*target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return {};
}

int RemoveStaleReplacements(const std::string& path, long olderThanSeconds) {
    std::string folder = FolderOf(path);
    std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) return 0;
    DIR* entries = fdopendir(folderFd);
    if (!entries) {
        close(folderFd);
        return 0;
    }
    const time_t before = std::time(nullptr) - olderThanSeconds;
    int removed = 0;
    while (const dirent* entry = readdir(entries)) {
        if (!IsReplacementOf(entry->d_name, base)) continue;
        struct stat info {};
        if (fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != geteuid() || info.st_mtime > before)
            continue;
        if (unlinkat(folderFd, entry->d_name, 0) == 0) ++removed;
    }
    closedir(entries);
    return removed;
}

FileRead ReadRegularFile(const std::string& path, size_t maxBytes) {
    auto refused = [](std::string problem) {
        FileRead read;
        read.result = FileRead::Result::Refused;
        read.problem = std::move(problem);
        return read;
    };
    // Looked at before opening: opening a device can itself do something.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return errno == ENOENT ? FileRead{} : refused(ErrorText(errno));
    if (!S_ISREG(info.st_mode)) return refused("not a regular file");
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return refused(ErrorText(errno));
    FileRead read;
    read.result = FileRead::Result::Read;
    // Checked again on what was opened, in case the path changed in between.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        read = refused("not a regular file");
    } else if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        read = refused("larger than " + std::to_string(maxBytes) + " bytes");
    } else {
        // One byte more than allowed tells a file that grew since.
        read.bytes.resize(maxBytes + 1);
        size_t used = 0;
        while (used < read.bytes.size()) {
            ssize_t n = ::read(fd, read.bytes.data() + used, read.bytes.size() - used);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                read = refused(ErrorText(errno));
                break;
            }
            if (n == 0) break;
            used += static_cast<size_t>(n);
        }
        if (read.result == FileRead::Result::Read) {
            if (used > maxBytes) read = refused("larger than " + std::to_string(maxBytes) + " bytes");
            read.bytes.resize(used);
        }
    }
    close(fd);
    return read;
}

std::string MakeFolders(const std::string& path, unsigned mode) {
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        std::string folder = path.substr(0, end);
        if (!folder.empty() && mkdir(folder.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST)
            return "cannot create " + folder + ": " + ErrorText(errno);
        if (end == std::string::npos) break;
    }
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return path + " is not a folder";
    return {};
}

SilencedStandardError::SilencedStandardError() {
    std::fflush(stderr);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_ >= 0) dup2(null, STDERR_FILENO);
    close(null);
}

SilencedStandardError::~SilencedStandardError() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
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
