// RIFF/WAVE writer: a "fmt " chunk (PCM) and a "data" chunk, little-endian.
#include "Wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>

#include "Synth.h"

namespace assetgen {

namespace {
// Writes the low byte first, which is little-endian.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xffff);
    Put16(b, v >> 16);
}
void PutTag(std::vector<uint8_t>& b, const char* t) { b.insert(b.end(), t, t + 4); }
}  // namespace

void WriteWav(const std::filesystem::path& path, const std::vector<float>& samples, int channels) {
    // Two bytes per 16-bit sample; samples already holds every channel interleaved.
    uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> b;
    PutTag(b, "RIFF");
    // The RIFF size counts everything after this field: 4 for "WAVE", 24 for the fmt chunk and 8
    // for the data header, plus the data.
    Put32(b, 36 + dataBytes);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);  // PCM
    Put16(b, uint32_t(channels));
    Put32(b, kRate);
    // Byte rate, followed by block align, the bytes per interleaved frame.
    Put32(b, uint32_t(kRate * channels * 2));
    Put16(b, uint32_t(channels * 2));
    Put16(b, 16);
    PutTag(b, "data");
    Put32(b, dataBytes);
    // Scaling by 32767 maps -1 to -32767. Casting through int16_t to uint16_t keeps the
    // two's-complement bits.
    for (float s : samples) Put16(b, uint16_t(int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))));
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    // Any failure to open or write the stream throws.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace assetgen
