// File access: virtual paths ("tavren://data/...") mapped next to the executable, whole files
// read as bytes or text, and the one state file of the game. Decoding pictures and sounds
// belongs to the modules that use them (render, audio).
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/String.h"

namespace io {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// The executable's folder without a trailing slash; computed once.
const rt::String& AppDir();
// Overrides the executable's folder (tests place a data folder of their own).
void SetAppDir(const rt::String& dir);

// The file-system path of a virtual path; "" for an unknown "tavren:" place.
rt::String PathToFilePath(const rt::String& path);
// Bare names become data-folder paths; paths with a scheme, "./" or "/" stay as they are.
rt::String FixDataPath(const rt::String& path);

FileHandle OpenFile(const rt::String& path, const char* mode);
std::optional<std::vector<unsigned char>> LoadData(const rt::String& path);
rt::String LoadString(const rt::String& path);

// Path of the state file, relative to the current directory.
inline constexpr const char* kStateFile = "./.tavrenstate";
// Writes the state text as UTF-8, replacing the old file atomically. 0, -1 or -2.
int SaveState(const rt::String& text);
rt::String LoadState();

}  // namespace io
