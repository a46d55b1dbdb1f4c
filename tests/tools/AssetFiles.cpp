/*
 * Builds the catalogue of files the data folder must hold and decodes those files for the asset
 * tests. Images() pairs each picture with its frame grid and adds one entry for each application
 * icon size. AllFiles() turns the images, the font strip, the sounds and the music into relative
 * paths. LoadPicture decodes through stb_image, CutFrames repeats the game's frame layout, and
 * ReadWav walks little-endian RIFF chunks in the bytes that Bytes reads.
 */
#include "AssetFiles.h"

#include <stb_image.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace assets_test {

// The path comes from a macro the build defines, so it always points at that build's own output.
std::filesystem::path BuildData() { return ORV_BUILD_DATA; }

int RunGenerator(const std::string& args) {
    // The generator path is put in single quotes so that spaces survive the shell; args go in
    // unquoted, so callers must quote their own paths. All output is thrown away.
    std::string command = std::string("'") + ORV_ASSETGEN + "' " + args + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    // A run ended by a signal reports -1 instead of an exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::vector<ImageGrid>& Images() {
    // This is a function-local static, so the list is built once, on the first call.
    static const std::vector<ImageGrid> images = [] {
        std::vector<ImageGrid> all = {
            {"514/gfx.png", 36, 36, 49},
            {"514/menu.png", 1024, 1024, 4},
            {"514/logob.png", 1024, 512, 1},
            {"common/part-shapefull.png", 32, 32, 16},
            {"common/parts_shape.png", 32, 32, 16},
            {"common/parts_smoke.png", 32, 32, 16},
            {"common/parts_cluster.png", 32, 32, 16},
            {"common/parts_stars.png", 32, 32, 16},
            {"common/Buttons.png", 64, 64, 16},
            {"common/options.png", 68, 68, 49},
            {"common/scoreboard.png", 256, 256, 1},
            {"common/icons.png", 128, 128, 16},
            {"common/circle.png", 256, 256, 4},
            {"common/YORVLogo.png", 32, 32, 1024},
            {"common/YORVLogo.png", 1024, 1024, 1},
            {"common/bandwidth.png", 64, 64, 128},
        };
        for (int size : AppIconSizes()) all.push_back({"icon/" + std::to_string(size) + ".png", size, size, 1});
        return all;
    }();
    return images;
}

const std::vector<int>& AppIconSizes() {
    static const std::vector<int> sizes = {16, 22, 24, 32, 48, 64, 128, 256, 512};
    return sizes;
}

const std::vector<std::string>& SoundFiles() {
    static const std::vector<std::string> sounds = {
        "514/sfx/001.wav", "514/sfx/002.wav", "514/sfx/003.wav", "514/sfx/004.wav", "514/sfx/005.wav",
        "514/sfx/006.wav", "514/sfx/007.wav", "514/sfx/008.wav", "common/098.wav",  "common/099.wav"};
    return sounds;
}

std::vector<std::string> AllFiles() {
    std::vector<std::string> all;
    // Only a repeat of the path just before is dropped, so the two adjacent YORVLogo.png entries
    // give one path; a repeat further apart would still be listed twice.
    for (const ImageGrid& i : Images())
        if (all.empty() || all.back() != i.path) all.push_back(i.path);
    all.push_back("vexo_font.png");
    for (const std::string& s : SoundFiles()) all.push_back(s);
    all.push_back("514/sfx/Mountain.ogg");
    return all;
}

std::optional<Picture> LoadPicture(const std::filesystem::path& path) {
    int w, h, n;
    unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &n, 4);
    if (!data) return std::nullopt;
    Picture p;
    p.w = w;
    p.h = h;
    // The last argument of stbi_load forces four channels whatever n reports, so the buffer holds
    // w*h*4 bytes; size_t keeps the product from overflowing int.
    p.rgba.assign(data, data + size_t(w) * h * 4);
    stbi_image_free(data);
    return p;
}

// For example, w=100, fw=fh=36 and 3 frames give (0,0), (36,0), then 72+36>100 wraps to (0,36).
// Zero frames give an empty list.
std::optional<std::vector<std::pair<int, int>>> CutFrames(int w, int h, int fw, int fh, int frames) {
    std::vector<std::pair<int, int>> out;
    int ix = 0, iy = 0;
    for (int i = 0; i < frames; ++i) {
        if (ix + fw > w) {
            // A frame wider than the picture can never fit a row.
            if (fw > w) return std::nullopt;
            ix = 0;
            iy += fh;
        }
        if (iy + fh > h) return std::nullopt;
        out.emplace_back(ix, iy);
        ix += fw;
    }
    return out;
}

namespace {
// Each char passes through uint8_t first, so bytes of 0x80 and above do not sign-extend into the
// high bits.
uint32_t U32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint32_t U16(const std::string& b, size_t at) { return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8; }
}  // namespace

std::optional<Wav> ReadWav(const std::filesystem::path& path) {
    std::string b = Bytes(path);
    // The 36 bytes cover every fixed field read below, up to bitsPerSample at offset 34. compare
    // returns nonzero on a mismatch.
    if (b.size() < 36 || b.compare(0, 4, "RIFF") || b.compare(8, 4, "WAVE") || b.compare(12, 4, "fmt "))
        return std::nullopt;
    uint32_t fmtSize = U32(b, 16);
    if (U16(b, 20) != 1) return std::nullopt;
    Wav w;
    w.channels = int(U16(b, 22));
    w.rate = int(U32(b, 24));
    w.bitsPerSample = int(U16(b, 34));
    // The next chunk starts after the 12-byte RIFF header, the 8-byte fmt header and fmtSize
    // bytes; a 16-byte fmt chunk gives 36.
    size_t at = 20 + fmtSize;
    while (at + 8 <= b.size()) {
        uint32_t size = U32(b, at + 4);
        if (!b.compare(at, 4, "data")) {
            if (at + 8 + size > b.size() || w.bitsPerSample != 16) return std::nullopt;
            // Only 16-bit data is taken. An odd byte count drops its last byte.
            w.samples.resize(size / 2);
            for (size_t i = 0; i < w.samples.size(); ++i) w.samples[i] = int16_t(U16(b, at + 8 + 2 * i));
            return w;
        }
        at += 8 + size;
    }
    return std::nullopt;
}

std::string Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // A file that cannot be opened gives an empty string.
    s << in.rdbuf();
    return s.str();
}

}  // namespace assets_test
