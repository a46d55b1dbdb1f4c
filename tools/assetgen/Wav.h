// Writing PCM WAV files.
#pragma once

#include <filesystem>
#include <vector>

namespace assetgen {

// 16-bit PCM at kRate Hz with `channels` interleaved channels; samples are clamped to -1 .. 1.
void WriteWav(const std::filesystem::path& path, const std::vector<float>& samples, int channels);

}  // namespace assetgen
