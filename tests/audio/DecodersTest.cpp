// The WAV and Ogg readers on files made by sox and oggenc, and on damaged copies of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "AudioTestSupport.h"
#include "GameRun.h"
#include "audio/Decoders.h"

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

// The sound files are made once for the whole suite in one shared directory that every test reads
// from. The directory is released in TearDownTestSuite.
class DecodersTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = std::make_unique<testing_support::TempDir>();
        // Durations give the expected frame counts: 0.1 s at 22050 is 2205 frames, and 0.25 s at
        // 8000 is 2000.
        audiotest::Run("sox -n -r 22050 -b 16 -c 1 " + Path("mono16.wav") + " synth 0.1 sine 440");
        audiotest::Run("sox -n -r 8000 -b 8 -c 2 " + Path("stereo8.wav") + " synth 0.25 sine 440");
        // The floating-point, a-law and 24-bit files exist to be refused.
        audiotest::Run("sox -n -r 22050 -e floating-point -b 32 -c 1 " + Path("float.wav") + " synth 0.1 sine 440");
        audiotest::Run("sox -n -r 22050 -e a-law -c 1 " + Path("alaw.wav") + " synth 0.1 sine 440");
        audiotest::Run("sox -n -r 22050 -b 24 -c 1 " + Path("pcm24.wav") + " synth 0.1 sine 440");
        // 0.25 s at 22050 is 5512.5 frames, which is why the Ogg test allows a margin around 5512.
        audiotest::Run("sox -n -r 22050 -b 16 -c 2 " + Path("stereo22k.wav") + " synth 0.25 sine 440 sine 660");
        // The Ogg files are encoded from the matching WAV files. long.ogg holds 1.5 × 44100 =
        // 66150 frames.
        audiotest::Run("oggenc -Q -o " + Path("stereo22k.ogg") + " " + Path("stereo22k.wav"));
        audiotest::Run("sox -n -r 44100 -b 16 -c 1 " + Path("long.wav") + " synth 1.5 sine 300");
        audiotest::Run("oggenc -Q -o " + Path("long.ogg") + " " + Path("long.wav"));
    }
    static void TearDownTestSuite() { dir.reset(); }

    static std::string Path(const std::string& name) { return (*dir / name).string(); }
    static std::string Bytes(const std::string& name) { return ReadFile(*dir / name); }

    // Decodes bytes, written to a file of the given name, through the host's loader.
    static std::optional<audio::AudioData> Decode(const std::string& bytes, const std::string& name) {
        // The bytes go to a file so that the loader sees the name: its extension picks the
        // decoder, as the last test checks.
        WriteFile(*dir / name, bytes);
        return audio::LoadAudioData(rt::String(Path(name)));
    }

    static inline std::unique_ptr<testing_support::TempDir> dir;
};

void Put16(std::string& bytes, size_t at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

void Put32(std::string& bytes, size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// sox's layout for 16-bit PCM: "fmt " body at 20, "data" chunk header at 36.
constexpr size_t kFmtSize = 16, kChannels = 22, kBits = 34, kDataChunk = 36;

// The chunk is the id, a 4-byte little-endian body size, and the body, placed just before the data
// chunk header at offset 36.
std::string WithChunkBeforeData(std::string bytes, const std::string& id, const std::string& body) {
    std::string chunk = id + std::string(4, '\0') + body;
    Put32(chunk, 4, static_cast<std::uint32_t>(body.size()));
    return bytes.insert(kDataChunk, chunk);
}

TEST_F(DecodersTest, ReadsPcmWavFilesMadeBySox) {
    std::string mono = Bytes("mono16.wav");
    std::string longFormat = mono;
    // The format size becomes 18 and two zero bytes are added at the body's end. This pushes the
    // data chunk to offset 38.
    Put32(longFormat, kFmtSize, 18);
    longFormat.insert(kDataChunk, std::string(2, '\0'));
    // One byte is appended and the data size raised by one, to 4411 bytes: 2205 frames and half a
    // frame, of which only the 2205 should be kept.
    std::string partialFrame = mono + '\x7f';
    Put32(partialFrame, kDataChunk + 4, static_cast<std::uint32_t>(mono.size() - kDataChunk - 8 + 1));

    struct Case {
        const char* what;
        std::string bytes;
        int channels, bytesPerSample, rate, length;
    } cases[] = {
        {"16-bit mono", mono, 1, 2, 22050, 2205},
        {"8-bit stereo", Bytes("stereo8.wav"), 2, 1, 8000, 2000},
        {"LIST chunk before data", WithChunkBeforeData(mono, "LIST", "INFOISFT\4\0\0\0sox\0"), 1, 2, 22050, 2205},
        {"format chunk of 18 bytes", longFormat, 1, 2, 22050, 2205},
        {"data ending in half a frame", partialFrame, 1, 2, 22050, 2205},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<audio::AudioData> sound = Decode(c.bytes, "case.wav");
        ASSERT_TRUE(sound);
        EXPECT_EQ(sound->channels, c.channels);
        EXPECT_EQ(sound->bytesPerSample, c.bytesPerSample);
        EXPECT_EQ(sound->rate, c.rate);
        EXPECT_EQ(sound->length, c.length);
        // Example: 2205 frames × 1 channel × 2 bytes = 4410 bytes, and 2000 × 2 × 1 = 4000 for the
        // 8-bit stereo file.
        EXPECT_EQ(sound->samples.size(), static_cast<size_t>(c.length * c.channels * c.bytesPerSample));
    }
    // The samples are the file's own bytes.
    std::optional<audio::AudioData> sound = Decode(mono, "plain.wav");
    ASSERT_TRUE(sound);
    // The samples are everything after the 8-byte data chunk header, from offset 44 to the end.
    EXPECT_EQ(std::string(sound->samples.begin(), sound->samples.end()), mono.substr(kDataChunk + 8));
}

// The cuts land inside each header in turn: within "RIFF", before the WAVE tag at 8, inside the
// fmt body (20..35), right before the data header and inside it. Sizes near 4 GB must be refused
// rather than read. Formats other than 8- or 16-bit PCM are refused too, as are Ogg bytes under a
// .wav name.
TEST_F(DecodersTest, RefusesDamagedAndForeignWavFiles) {
    std::string mono = Bytes("mono16.wav");
    // Each lambda patches one little-endian field of a fresh copy of the mono file.
    auto patched16 = [&](size_t at, std::uint16_t value) {
        std::string bytes = mono;
        Put16(bytes, at, value);
        return bytes;
    };
    auto patched32 = [&](size_t at, std::uint32_t value) {
        std::string bytes = mono;
        Put32(bytes, at, value);
        return bytes;
    };
    // Only the chunk id changes, so the file keeps its sizes but has no chunk named "data".
    std::string renamedData = mono;
    renamedData.replace(kDataChunk, 4, "dat_");

    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"cut in RIFF tag", mono.substr(0, 3)},
        {"cut before WAVE", mono.substr(0, 10)},
        {"cut in format chunk", mono.substr(0, 30)},
        {"cut before data chunk", mono.substr(0, kDataChunk)},
        {"cut in data chunk header", mono.substr(0, kDataChunk + 6)},
        {"data chunk shorter than stated", mono.substr(0, mono.size() - 100)},
        {"not RIFF", "RIFX" + mono.substr(4)},
        {"not WAVE", mono.substr(0, 8) + "AVI " + mono.substr(12)},
        {"floating point", Bytes("float.wav")},
        {"a-law", Bytes("alaw.wav")},
        {"24-bit extensible", Bytes("pcm24.wav")},
        {"no data chunk", renamedData},
        {"zero channels", patched16(kChannels, 0)},
        {"fewer than 8 bits", patched16(kBits, 4)},
        {"format chunk of 14 bytes", patched32(kFmtSize, 14)},
        {"format chunk of 4 GB", patched32(kFmtSize, 0xFFFFFFF0u)},
        {"data chunk of 4 GB", patched32(kDataChunk + 4, 0xFFFFFFF0u)},
        {"chunk before data of 4 GB", WithChunkBeforeData(mono, "LIST", std::string(8, 'x')).replace(kDataChunk + 4, 4, "\xF0\xFF\xFF\xFF")},
        {"Ogg Vorbis data", Bytes("stereo22k.ogg")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Decode(c.bytes, "case.wav"));
    }
}

// 2 channels of 2 bytes make 4 bytes per frame, hence length × 4. The length may differ by 2 from
// the 5512.5 frames sox wrote.
TEST_F(DecodersTest, DecodesOggVorbisWhole) {
    std::optional<audio::AudioData> stereo = Decode(Bytes("stereo22k.ogg"), "stereo.ogg");
    ASSERT_TRUE(stereo);
    EXPECT_EQ(stereo->channels, 2);
    EXPECT_EQ(stereo->bytesPerSample, 2);
    EXPECT_EQ(stereo->rate, 22050);
    EXPECT_NEAR(stereo->length, 5512, 2);
    EXPECT_EQ(stereo->samples.size(), static_cast<size_t>(stereo->length) * 4);

    // Far longer than the first 4096 frames of room: every frame of the stream arrives.
    std::optional<audio::AudioData> mono = Decode(Bytes("long.ogg"), "long.ogg");
    ASSERT_TRUE(mono);
    EXPECT_EQ(mono->channels, 1);
    EXPECT_NEAR(mono->length, 66150, 2);
}

// "first page damaged" overwrites 40 bytes from offset 28, inside the first page. Half a stream
// may be refused or decoded in part, but never to the full 5512 frames.
TEST_F(DecodersTest, RefusesDamagedAndForeignOggFiles) {
    std::string ogg = Bytes("stereo22k.ogg");
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"cut in the headers", ogg.substr(0, 60)},
        {"WAV data", Bytes("mono16.wav")},
        {"text", std::string(5000, 'a')},
        {"first page damaged", ogg.substr(0, 28) + std::string(40, '\x55') + ogg.substr(68)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Decode(c.bytes, "case.ogg"));
    }
    // A stream cut short gives what was decoded up to the cut, or nothing; never more.
    std::optional<audio::AudioData> half = Decode(ogg.substr(0, ogg.size() / 2), "half.ogg");
    if (half) {
        EXPECT_LT(half->length, 5512);
    }
}

// The extension is matched in any case, and only the last one counts. WAV bytes under .ogg fail
// because the Ogg decoder reads them. A missing file gives no data.
TEST_F(DecodersTest, ExtensionChoosesTheDecoderInAnyCase) {
    std::string wav = Bytes("mono16.wav");
    EXPECT_TRUE(Decode(wav, "upper.WAV"));
    EXPECT_TRUE(Decode(Bytes("stereo22k.ogg"), "upper.OgG"));
    EXPECT_FALSE(Decode(wav, "sound.mp3"));
    EXPECT_FALSE(Decode(wav, "sound.wav.txt"));
    EXPECT_FALSE(Decode(wav, "sound.ogg"));
    EXPECT_FALSE(audio::LoadAudioData(rt::String(Path("missing.wav"))));
}

}  // namespace
