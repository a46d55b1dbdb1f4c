/*
 * Decodes WAV and Ogg Vorbis files into one PCM block held in AudioData. LoadAudioData picks the
 * decoder by the lowercased extension, opens the file and reports any failure under the file's
 * name. LoadWAV walks the RIFF chunks through RiffReader, reading the format before the data, and
 * LoadOGG drains a VorbisReader into a growing buffer. Both give nothing for sounds whose decoded
 * size would not fit an int.
 */
#include "audio/Decoders.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "io/Files.h"

namespace audio {

namespace {

constexpr int kPcmFormat = 1;
constexpr std::uint32_t kPcmFormatSize = 16;
// Decoded sounds stay below 2 GB so that every size fits the int fields of AudioData.
constexpr size_t kMaxDecodedBytes = std::numeric_limits<int>::max();

// Little-endian reads that fail on a short read.
class RiffReader {
public:
    explicit RiffReader(std::FILE* file) : file_(file) {}

    // expected is a four-letter literal whose fifth char is its terminator, so only the first four
    // are compared.
    bool Tag(const char (&expected)[5]) {
        std::array<char, 4> tag;
        return Tag(tag) && std::memcmp(tag.data(), expected, 4) == 0;
    }
    bool Tag(std::array<char, 4>& tag) { return std::fread(tag.data(), 1, 4, file_) == 4; }
    bool U16(std::uint32_t& value) { return Number(value, 2); }
    bool U32(std::uint32_t& value) { return Number(value, 4); }
    bool Skip(std::uint32_t bytes) { return std::fseek(file_, static_cast<long>(bytes), SEEK_CUR) == 0; }

    // Reads exactly size bytes, growing the block only as the bytes arrive, so a size field that
    // claims more than the file holds costs no more memory than the file itself.
    bool Block(std::uint32_t size, std::vector<unsigned char>& bytes) {
        constexpr size_t kPiece = 1 << 16;
        bytes.clear();
        while (bytes.size() < size) {
            // A size of 150000 reads pieces of 65536, 65536 and 18928 bytes; a short read of any
            // piece gives false.
            size_t piece = std::min<size_t>(kPiece, size - bytes.size());
            size_t start = bytes.size();
            bytes.resize(start + piece);
            if (std::fread(bytes.data() + start, 1, piece, file_) != piece) return false;
        }
        return true;
    }

private:
    bool Number(std::uint32_t& value, int bytes) {
        std::array<unsigned char, 4> raw{};
        // raw starts zeroed, so after a two-byte read the top bytes are 0: the bytes 1, 2 give
        // 513.
        if (std::fread(raw.data(), 1, bytes, file_) != static_cast<size_t>(bytes)) return false;
        // Byte 3 is widened to uint32 before the shift by 24, since a byte promoted to int and
        // shifted into the sign bit would overflow.
        value = raw[0] | raw[1] << 8 | raw[2] << 16 | static_cast<std::uint32_t>(raw[3]) << 24;
        return true;
    }

    std::FILE* file_;
};

bool ReadFormat(RiffReader& in, AudioData& sound) {
    std::uint32_t size, tag, channels, rate, byteRate, align, bits;
    // The RIFF size is read and ignored; the "fmt " chunk must come straight after "WAVE".
    if (!in.Tag("RIFF") || !in.U32(size) || !in.Tag("WAVE") || !in.Tag("fmt ")) return false;
    if (!in.U32(size) || size < kPcmFormatSize) return false;
    if (!in.U16(tag) || tag != kPcmFormat) return false;
    // byteRate and align are read only to move past them; the frame size is worked out from
    // channels and bits instead.
    if (!in.U16(channels) || !in.U32(rate) || !in.U32(byteRate) || !in.U16(align) || !in.U16(bits)) return false;
    // A longer fmt chunk, say 18 bytes, has its 2 extra bytes skipped so the next read starts at
    // the following chunk header.
    if (size > kPcmFormatSize && !in.Skip(size - kPcmFormatSize)) return false;
    // A frame of zero bytes or a rate beyond int would make the length meaningless.
    if (channels == 0 || bits / 8 == 0 || rate == 0 || rate > std::numeric_limits<int>::max()) return false;
    sound.channels = static_cast<int>(channels);
    // bits / 8 rounds down, so 12-bit samples count as 1 byte and 24-bit ones as 3.
    sound.bytesPerSample = static_cast<int>(bits / 8);
    sound.rate = static_cast<int>(rate);
    return true;
}

// Walks the chunks after "fmt " up to the first "data" chunk that can be read whole. Chunks are
// skipped by their stated size alone, without a pad byte after odd sizes.
bool ReadData(RiffReader& in, AudioData& sound) {
    for (;;) {
        std::array<char, 4> id;
        std::uint32_t size;
        if (!in.Tag(id) || !in.U32(size)) return false;
        if (std::memcmp(id.data(), "data", 4) != 0) {
            if (!in.Skip(size)) return false;
            continue;
        }
        if (size > kMaxDecodedBytes || !in.Block(size, sound.samples)) continue;
        size_t frame = static_cast<size_t>(sound.channels) * sound.bytesPerSample;
        // With a 4-byte frame (stereo, 16-bit) a size of 10 gives length 2, and 8 bytes are kept.
        sound.length = static_cast<int>(size / frame);
        sound.samples.resize(sound.length * frame);  // a trailing partial frame is not played
        return true;
    }
}

}  // namespace

std::optional<AudioData> LoadAudioData(const rt::String& path) {
    // Lowercasing makes the extension check case-blind, so ".WAV" counts as WAV.
    rt::String lower = path.ToLower();
    bool wav = lower.EndsWith(".wav");
    if (!wav && !lower.EndsWith(".ogg")) {
        io::ReportDataFile(path, "neither .wav nor .ogg");
        return std::nullopt;
    }
    std::string problem;
    io::FileHandle file = io::OpenFile(path, "rb", &problem);
    if (!file) {
        io::ReportDataFile(path, problem);
        return std::nullopt;
    }
    std::optional<AudioData> sound = wav ? LoadWAV(file.get()) : LoadOGG(file.get());
    // The decoders return no detail, so each format gets one fixed reason.
    if (!sound) io::ReportDataFile(path, wav ? "not a PCM WAVE sound" : "not an Ogg Vorbis sound");
    return sound;
}

std::optional<AudioData> LoadWAV(std::FILE* file) {
    RiffReader in(file);
    AudioData sound;
    if (!ReadFormat(in, sound) || !ReadData(in, sound)) return std::nullopt;
    return sound;
}

std::optional<AudioData> LoadOGG(std::FILE* file) {
    VorbisReader stream(file);
    if (!stream.Opened()) return std::nullopt;
    const int channels = stream.Channels();
    // room is 4096 frames; the buffer keeps at least that much free space before every read.
    const size_t room = static_cast<size_t>(channels) * 4096;
    std::vector<short> samples(room);
    size_t used = 0;
    for (;;) {
        int frames = stream.Read(samples.data() + used, static_cast<int>((samples.size() - used) / channels));
        if (frames <= 0) break;
        used += static_cast<size_t>(frames) * channels;
        // The limit is checked after each read, on the samples decoded so far; a stream past it
        // gives nothing at all.
        if (used * sizeof(short) > kMaxDecodedBytes) return std::nullopt;
        // With 2 channels room is 8192 shorts: a first read of 4096 frames fills all 8192, leaving
        // none free, so the buffer doubles to 16384.
        if (samples.size() - used < room) samples.resize(samples.size() * 2);
    }

    AudioData sound;
    sound.channels = channels;
    sound.bytesPerSample = 2;
    sound.rate = stream.Rate();
    // used is always a whole number of frames, as each read adds frames times channels.
    sound.length = static_cast<int>(used / channels);
    sound.samples.resize(used * sizeof(short));
    // The shorts are copied byte for byte, so the samples keep the machine's own byte order.
    std::memcpy(sound.samples.data(), samples.data(), sound.samples.size());
    return sound;
}

void VorbisReader::Closer::operator()(stb_vorbis* stream) const { stb_vorbis_close(stream); }

VorbisReader::VorbisReader(std::FILE* file) {
    int error = 0;
    // The 0 tells stb_vorbis not to close the file with the stream, so the caller's handle keeps
    // it.
    stream_.reset(stb_vorbis_open_file(file, 0, &error, nullptr));
    if (!stream_) return;
    stb_vorbis_info info = stb_vorbis_get_info(stream_.get());
    // A stream without channels or with a rate of 0 or beyond int is dropped here, which makes
    // Opened false.
    if (info.channels <= 0 || info.sample_rate == 0 || info.sample_rate > std::numeric_limits<int>::max()) {
        stream_.reset();
        return;
    }
    channels_ = info.channels;
    rate_ = static_cast<int>(info.sample_rate);
}

VorbisReader::~VorbisReader() = default;

int VorbisReader::StatedLength() {
    unsigned int frames = stb_vorbis_stream_length_in_samples(stream_.get());
    // A count beyond int also gives 0, the same as no stated length.
    return frames <= static_cast<unsigned int>(std::numeric_limits<int>::max()) ? static_cast<int>(frames) : 0;
}

int VorbisReader::Read(short* out, int count) {
    // stb_vorbis takes the room in shorts and returns frames, so count is scaled by channels going
    // in but not coming out.
    return stb_vorbis_get_samples_short_interleaved(stream_.get(), channels_, out, count * channels_);
}

}  // namespace audio
