// Decoders for the two sound formats, each reading a whole open file into PCM: uncompressed
// RIFF WAV and Ogg Vorbis. Damaged or foreign files give nothing.
#pragma once

#include <cstdio>
#include <optional>

#include "host/Files.h"

namespace audio {

// RIFF "WAVE" with an integer PCM "fmt " chunk first; other chunks before "data" are skipped.
std::optional<host::AudioData> LoadWAV(std::FILE* file);
// The whole Vorbis stream as interleaved 16-bit samples.
std::optional<host::AudioData> LoadOGG(std::FILE* file);

}  // namespace audio
