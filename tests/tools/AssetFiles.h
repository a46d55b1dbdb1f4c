// Helpers of the asset tests: the list of files the data folder must hold, decoding pictures, and
// reading WAV files the way the game's loader does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace assets_test {

// The folder the build generated beside the game executable.
std::filesystem::path BuildData();
// Runs the generator with the given arguments; returns its exit status.
int RunGenerator(const std::string& args);

struct ImageGrid {
    std::string path;  // inside the data folder
    int frameW, frameH, frames;
};
const std::vector<ImageGrid>& Images();
// The sizes of the application icon, icon/SIZE.png: the hicolor sizes desktops ask for.
const std::vector<int>& AppIconSizes();
const std::vector<std::string>& SoundFiles();
std::vector<std::string> AllFiles();

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;  // 4 bytes a pixel
    uint8_t A(int x, int y) const { return rgba[(size_t(y) * w + x) * 4 + 3]; }
    const uint8_t* Px(int x, int y) const { return &rgba[(size_t(y) * w + x) * 4]; }
};
std::optional<Picture> LoadPicture(const std::filesystem::path& path);

// Top-left corners of the frames as the game cuts them (left to right, then top to bottom);
// nothing when the grid does not fit the picture.
std::optional<std::vector<std::pair<int, int>>> CutFrames(int w, int h, int fw, int fh, int frames);

struct Wav {
    int channels = 0, rate = 0, bitsPerSample = 0;
    std::vector<int16_t> samples;
};
// The game's reading of a WAV file: RIFF, WAVE, "fmt " first with PCM tag 1, then chunks until
// "data". Nothing when any of that fails.
std::optional<Wav> ReadWav(const std::filesystem::path& path);

std::string Bytes(const std::filesystem::path& path);

}  // namespace assets_test
