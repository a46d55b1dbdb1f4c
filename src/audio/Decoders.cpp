#include "audio/Decoders.h"

namespace audio {

std::optional<host::AudioData> LoadWAV(std::FILE*) { return std::nullopt; }
std::optional<host::AudioData> LoadOGG(std::FILE*) { return std::nullopt; }

}  // namespace audio
