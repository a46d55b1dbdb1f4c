// Feeds arbitrary bytes to the WAV reader: it must never crash, read out of bounds or make an
// allocation larger than the input, and what it returns must be consistent.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "audio/Decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!file) return 0;
    std::optional<audio::AudioData> sound = audio::LoadWAV(file);
    std::fclose(file);
    if (!sound) return 0;
    size_t frame = static_cast<size_t>(sound->channels) * sound->bytesPerSample;
    if (frame == 0 || sound->length < 0 || sound->rate <= 0 || sound->samples.size() != sound->length * frame ||
        sound->samples.size() > size)
        std::abort();
    return 0;
}
