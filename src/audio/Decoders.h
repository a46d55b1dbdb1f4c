// Decoders for the two sound formats: uncompressed PCM WAV and Ogg Vorbis, each read whole.
#pragma once

#include <cstdio>
#include <optional>

#include "host/Files.h"

namespace audio {

std::optional<host::AudioData> LoadWAV(std::FILE* file);
std::optional<host::AudioData> LoadOGG(std::FILE* file);

}  // namespace audio
