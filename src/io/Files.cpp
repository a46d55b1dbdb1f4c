/*
 * Resolves virtual "tavren:" paths against the executable's folder and the data folder, opens
 * files, and loads and saves the one state file. Opening for reading refuses anything but regular
 * files. The file-scope state shared by these functions is appDir (computed lazily), dataDir, the
 * chosen state file and whether it is the player's own. SetStateFile or UsePlayersStateFile must
 * run before LoadState and SaveState to take effect. When the player's own file is missing,
 * loading reads the old file in the current folder and copies it over.
 */
#include "io/Files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "sys/Platform.h"

namespace io {

namespace {
// Computed on the first AppDir call, unless SetAppDir sets it first.
std::optional<rt::String> appDir;
std::optional<rt::String> dataDir;
std::string stateFile = kOldStateFile;
bool playersOwn = false;  // stateFile is the player's own

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// $XDG_DATA_HOME, else ~/.local/share; "" when there is no home either. A relative
// XDG_DATA_HOME is ignored, as the base directory rules say.
std::string PlayerDataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Only an absolute XDG_DATA_HOME counts; a missing or relative one falls through to the home
    // folder.
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        // A missing or relative HOME falls back to the current user's password entry.
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    return home && home[0] == '/' ? std::string(home) + "/.local/share" : std::string();
}

std::string PlayersStateFolder() {
    std::string base = PlayerDataHome();
    return base.empty() ? std::string() : base + "/orvanel";
}

// Writes bytes to path, making the player's own folder first (private, as the base directory
// rules ask).
sys::FileWrite WriteState(const std::string& path, std::string_view bytes) {
    // Only the player's own file gets its folder made, with mode 0700; a file chosen by
    // SetStateFile is written where it is.
    if (playersOwn) {
        std::string problem = sys::MakeFolders(PlayersStateFolder(), 0700);
        if (!problem.empty()) return {-1, problem};
    }
    return sys::ReplaceFileAtomically(path, bytes);
}

// The record where earlier versions kept it, copied to path when there is one that isRecord
// accepts; anything else there is no record of this game and is left alone.
sys::FileRead MigrateOldState(const std::string& path, RecordCheck isRecord) {
    sys::FileRead old = sys::ReadRegularFile(kOldStateFile, kMaxStateBytes);
    // A missing, refused or unreadable old file returns that read unchanged, for LoadState to
    // handle.
    if (old.result != sys::FileRead::Result::Read) return old;
    if (isRecord && !isRecord(rt::String::FromFileBytes(old.bytes))) {
        std::fprintf(stderr, "orvanel: leaving %s alone: it is no record of this game\n", kOldStateFile);
        return {};
    }
    sys::FileWrite write = WriteState(path, old.bytes);
    if (write.status == 0)
        std::fprintf(stderr, "orvanel: copied the record %s to %s\n", kOldStateFile, path.c_str());
    else
        std::fprintf(stderr, "orvanel: cannot copy the record %s to %s: %s\n", kOldStateFile, path.c_str(),
                     write.problem.c_str());
    // The old text is returned even when the copy failed, so this run still starts from it and the
    // next load tries the copy again.
    return old;
}
}  // namespace

const rt::String& AppDir() {
    if (!appDir) {
        rt::String path = rt::String::FromUtf8(sys::ExecutablePath());
        int slash = path.FindLast("/");
        // /opt/g/bin/game gives /opt/g/bin; a path with no slash gives an empty folder.
        appDir = slash >= 0 ? path.Slice(0, slash) : rt::String();
    }
    return *appDir;
}

void SetAppDir(const rt::String& dir) {
    appDir = dir;
    dataDir.reset();
}

DataSearch FindDataDir() {
    std::string app = AppDir().ToUtf8();
    DataSearch search;
    // All three folders are listed in tried, in the order checked, even when an earlier one is
    // found; found stays empty when none is a folder.
    search.tried = {app + "/data", app + "/../share/orvanel", ORV_INSTALL_DATA_DIR};
    for (const std::string& folder : search.tried) {
        if (!IsFolder(folder)) continue;
        search.found = folder;
        break;
    }
    return search;
}

void SetDataDir(const rt::String& dir) { dataDir = dir; }

void ReportDataFile(const rt::String& path, const std::string& problem) {
    // A file the game loads twice (or again for a new window) is still one fault.
    static std::mutex mutex;
    // Keyed by the resolved file path, so two virtual paths naming one file report once; the lock
    // guards the set for concurrent callers.
    static std::set<std::string> reported;
    std::string file = PathToFilePath(path).ToUtf8();
    std::lock_guard lock(mutex);
    if (reported.insert(file).second) std::fprintf(stderr, "orvanel: cannot load %s: %s\n", file.c_str(), problem.c_str());
}

rt::String PathToFilePath(const rt::String& path) {
    if (!path.StartsWith("tavren:")) return path;
    if (path.StartsWith("tavren://data/")) return (dataDir ? *dataDir : AppDir() + "/data") + "/" + path.Slice(14);
    if (path.StartsWith("tavren://internal/")) return AppDir() + "/internal/" + path.Slice(18);
    if (path.StartsWith("tavren://external/")) return AppDir() + "/external/" + path.Slice(18);
    // Any other tavren: place names no file, which OpenFile reports as "no such place".
    return rt::String();
}

rt::String FixDataPath(const rt::String& path) {
    int scheme = path.Find(":/");
    if (scheme >= 0 && path.Find("/") == scheme + 1) return path;
    if (path.StartsWith("./") || path.StartsWith("/")) return path;
    return rt::String("tavren://data/") + path;
}

FileHandle OpenFile(const rt::String& path, const char* mode, std::string* problem) {
    auto fail = [problem](std::string why) {
        if (problem) *problem = std::move(why);
        return nullptr;
    };
    rt::String file = PathToFilePath(path);
    if (file.Length() == 0) return fail("no such place");
    std::string_view modeText(mode);
    // Modes that write, append or update go straight to fopen, without the regular-file check.
    if (!modeText.starts_with('r') || modeText.find('+') != std::string_view::npos) {
        FileHandle opened(std::fopen(file.ToUtf8().c_str(), mode));
        if (!opened) return fail(std::strerror(errno));
        return opened;
    }
    // Opened without waiting, so a FIFO cannot block, and checked before anything is read.
    int fd = open(file.ToUtf8().c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    struct stat info {};
    // Clearing the flags drops O_NONBLOCK, so later reads wait as usual; a failed fstat or fcntl
    // is reported the same as a non-regular file.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || fcntl(fd, F_SETFL, 0) != 0) {
        close(fd);
        return fail("not a regular file");
    }
    FileHandle opened(fdopen(fd, mode));
    if (!opened) {
        // errno is saved first because close may change it.
        int error = errno;
        close(fd);
        return fail(std::strerror(error));
    }
    return opened;
}

std::optional<std::vector<unsigned char>> LoadData(const rt::String& path) {
    FileHandle file = OpenFile(path, "rb");
    if (!file) return std::nullopt;
    std::vector<unsigned char> bytes;
    unsigned char block[4096];
    for (;;) {
        size_t n = std::fread(block, 1, sizeof block, file.get());
        bytes.insert(bytes.end(), block, block + n);
        // A short read ends the loop both at end of file and on an error, keeping the bytes read
        // so far; only a failed open gives nullopt.
        if (n < sizeof block) break;
    }
    return bytes;
}

rt::String LoadString(const rt::String& path) {
    FileHandle file = OpenFile(path, "rb");
    return file ? rt::String::Load(file.get()) : rt::String();
}

std::string PlayersStateFile() {
    std::string folder = PlayersStateFolder();
    return folder.empty() ? std::string() : folder + "/.tavrenstate";
}

void SetStateFile(const std::string& path) {
    stateFile = path;
    // A chosen file is not the player's own, so saving makes no folders and a missing file
    // triggers no copy of the old record.
    playersOwn = false;
}

void UsePlayersStateFile() {
    std::string path = PlayersStateFile();
    // Without a home folder, the current choice stays.
    if (path.empty()) return;
    stateFile = path;
    playersOwn = true;
}

const std::string& StateFile() { return stateFile; }

int SaveState(const rt::String& text) {
    sys::FileWrite write = WriteState(stateFile, text.ToUtf8());
    if (write.status != 0)
        std::fprintf(stderr, "orvanel: cannot save %s: %s\n", stateFile.c_str(), write.problem.c_str());
    return write.status;
}

rt::String LoadState(RecordCheck isRecord) {
    std::string path = stateFile;
    sys::RemoveStaleReplacements(path, kStaleSaveSeconds);
    sys::FileRead read = sys::ReadRegularFile(path, kMaxStateBytes);
    if (read.result == sys::FileRead::Result::Missing && playersOwn) {
        read = MigrateOldState(path, isRecord);
        // From here the path names the file actually read, so a refusal below names the old file.
        path = kOldStateFile;
    }
    if (read.result == sys::FileRead::Result::Refused)
        std::fprintf(stderr, "orvanel: ignoring %s (%s); starting with default settings and scores\n", path.c_str(),
                     read.problem.c_str());
    if (read.result != sys::FileRead::Result::Read) return rt::String();
    return rt::String::FromFileBytes(read.bytes);
}

}  // namespace io
