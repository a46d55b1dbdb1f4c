// Encoding interleaved stereo samples as an Ogg Vorbis file with libvorbisenc.
#pragma once

#include <filesystem>
#include <vector>

namespace assetgen {

// `samples` holds left/right pairs at kRate Hz, -1 .. 1. Quality is libvorbis's VBR quality
// (-0.1 .. 1). The stream serial number is fixed, so the bytes are the same on every run.
void WriteOggVorbis(const std::filesystem::path& path, const std::vector<float>& samples, float quality);

}  // namespace assetgen
