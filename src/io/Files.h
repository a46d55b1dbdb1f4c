// File access: virtual paths ("tavren://data/...") mapped into the data folder, whole files
// read as bytes or text, and the one state file of the game. Decoding pictures and sounds
// belongs to the modules that use them (render, audio).
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/String.h"

namespace io {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// The executable's folder without a trailing slash; computed once.
const rt::String& AppDir();
// Overrides the executable's folder (tests place a data folder of their own); the data folder
// becomes its "data".
void SetAppDir(const rt::String& dir);

struct DataSearch {
    std::optional<std::string> found;
    std::vector<std::string> tried;  // every folder looked at, in order
};
// The data folder of pictures, sounds and music: "data" beside the executable (a build tree),
// then ../share/orvanel from it (an installed tree, wherever it was moved), then the folder the
// game was built to be installed in.
DataSearch FindDataDir();
// The folder "tavren://data/" names; "data" beside the executable until set.
void SetDataDir(const rt::String& dir);
// One line on standard error naming a data file that cannot be used and why; once per file.
void ReportDataFile(const rt::String& path, const std::string& problem);

// The file-system path of a virtual path; "" for an unknown "tavren:" place.
rt::String PathToFilePath(const rt::String& path);
// Bare names become data-folder paths; paths with a scheme, "./" or "/" stay as they are.
rt::String FixDataPath(const rt::String& path);

// Opens a file of a virtual path. For reading only a regular file opens (a FIFO or device would
// block or never end); what failed goes to *problem when given.
FileHandle OpenFile(const rt::String& path, const char* mode, std::string* problem = nullptr);
std::optional<std::vector<unsigned char>> LoadData(const rt::String& path);
rt::String LoadString(const rt::String& path);

// The state file until another is chosen; where earlier versions of the game kept it.
inline constexpr const char* kOldStateFile = "./.tavrenstate";
// Eight times the largest record (10,534 fields of at most 12 bytes); larger files are no record.
inline constexpr size_t kMaxStateBytes = 1 << 20;
// $XDG_DATA_HOME/orvanel/.tavrenstate (~/.local/share/orvanel/.tavrenstate without it); "" when
// there is no home folder.
std::string PlayersStateFile();
// Chooses the state file; the last choice holds.
void SetStateFile(const std::string& path);
// Chooses the player's own state file (when there is a home folder): saving makes its folder,
// and while it does not exist, loading takes over the one in the current folder (copied, the old
// file left as it is).
void UsePlayersStateFile();
const std::string& StateFile();
// Writes the state text as UTF-8, replacing the old file atomically. 0, or -1 when nothing could
// be created and -2 when the write failed; a failure is reported in one line on standard error.
int SaveState(const rt::String& text);
// Whether a text reads as a record of this game; the save module knows.
using RecordCheck = bool (*)(const rt::String& text);
// The state text; "" when there is none or it is no regular file of a sane size (reported in one
// line). An earlier record is taken over only when isRecord says it is one (else left, reported).
// New files that an interrupted save left beside the state file are removed first.
rt::String LoadState(RecordCheck isRecord = nullptr);
// New files of an interrupted save untouched this long are stale.
inline constexpr long kStaleSaveSeconds = 60 * 60;

}  // namespace io
