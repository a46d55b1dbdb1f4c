// File access of the engine: virtual paths ("tavren://data/...") mapped next to the executable,
// whole-file loading as bytes, text, pixels or sound, and the one state file of the game.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/String.h"

namespace host {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// The executable's folder without a trailing slash; computed once.
const rt::String& AppDir();
// Overrides the executable's folder (tests place a data folder of their own).
void SetAppDir(const rt::String& dir);

rt::String PathToFilePath(const rt::String& path);
FileHandle OpenFile(const rt::String& path, const char* mode);
std::optional<std::vector<unsigned char>> LoadData(const rt::String& path);
rt::String LoadString(const rt::String& path);

struct ImageData {
    std::unique_ptr<unsigned char[], void (*)(void*)> pixels{nullptr, nullptr};
    int width = 0, height = 0, components = 0;
};
// Decoded 8-bit pixels, rows top to bottom, in the file's own number of components.
std::optional<ImageData> LoadImageData(const rt::String& path);

struct AudioData {
    std::vector<unsigned char> samples;
    int length = 0;  // frames
    int channels = 0, bytesPerSample = 0, rate = 0;
};
// Decoded PCM from a ".wav" or ".ogg" file (the extension decides, in any case).
std::optional<AudioData> LoadAudioData(const rt::String& path);

// Path of the state file, relative to the current directory.
inline constexpr const char* kStateFile = "./.tavrenstate";
// Writes the state text as UTF-8, replacing the old file atomically. 0, -1 or -2.
int SaveState(const rt::String& text);
rt::String LoadState();

}  // namespace host

namespace data {
// Bare names become data-folder paths; paths with a scheme, "./" or "/" stay as they are.
rt::String FixDataPath(const rt::String& path);
}  // namespace data
