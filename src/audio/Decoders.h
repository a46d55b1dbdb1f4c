// Sound files decoded into PCM: uncompressed RIFF WAV and Ogg Vorbis, each read whole from an
// open file. Damaged or foreign files give nothing.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/String.h"

struct stb_vorbis;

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

// A Vorbis stream decoded a piece at a time into interleaved 16-bit samples, so that a long tune
// can go straight to where it is played from.
class VorbisReader {
public:
    // Reads the headers from the open file, which must stay open while the reader is used.
    explicit VorbisReader(std::FILE* file);
    ~VorbisReader();
    VorbisReader(const VorbisReader&) = delete;
    VorbisReader& operator=(const VorbisReader&) = delete;

    // False when the headers do not decode or give no channels or no usable rate.
    bool Opened() const { return stream_ != nullptr; }
    int Channels() const { return channels_; }
    int Rate() const { return rate_; }
    // The length in frames the stream's last page states; 0 when it states none. A damaged
    // stream may decode to fewer frames, or more.
    int StatedLength();
    // Decodes up to count frames into out; the frames decoded, 0 at the end of the stream.
    int Read(short* out, int count);

private:
    struct Closer {
        void operator()(stb_vorbis* stream) const;
    };
    std::unique_ptr<stb_vorbis, Closer> stream_;
    int channels_ = 0, rate_ = 0;
};

}  // namespace audio
