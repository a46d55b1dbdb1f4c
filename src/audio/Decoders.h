// Sound files decoded into PCM: uncompressed RIFF WAV and Ogg Vorbis, each read whole from an
// open file. Damaged or foreign files give nothing.
#pragma once

#include <cstdio>
#include <optional>
#include <vector>

#include "runtime/String.h"

namespace audio {

struct AudioData {
    std::vector<unsigned char> samples;
    int length = 0;  // frames
    int channels = 0, bytesPerSample = 0, rate = 0;
};

// Decoded PCM from a ".wav" or ".ogg" file (the extension decides, in any case); nothing, and one
// line on standard error naming the file, when it cannot be read or decoded.
std::optional<AudioData> LoadAudioData(const rt::String& path);

// RIFF "WAVE" with an integer PCM "fmt " chunk first; other chunks before "data" are skipped.
std::optional<AudioData> LoadWAV(std::FILE* file);
// The whole Vorbis stream as interleaved 16-bit samples.
std::optional<AudioData> LoadOGG(std::FILE* file);

}  // namespace audio
