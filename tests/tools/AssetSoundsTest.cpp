// The sounds of the data folder: WAV effects in the form the game's loader accepts, and the tune
// decoded the way the game decodes it.
#include <gtest/gtest.h>

#include <stb_vorbis.h>

#include <algorithm>
#include <cmath>

#include "AssetFiles.h"

using namespace assets_test;

TEST(AssetSounds, EffectsArePcmWavThatIsHeardAndDoesNotClick) {
    for (const std::string& rel : SoundFiles()) {
        std::optional<Wav> w = ReadWav(BuildData() / rel);
        ASSERT_TRUE(w) << rel << " is not a PCM WAV file the game reads";
        EXPECT_EQ(w->bitsPerSample, 16) << rel;
        EXPECT_TRUE(w->channels == 1 || w->channels == 2) << rel;
        EXPECT_EQ(w->rate, 44100) << rel;
        double seconds = double(w->samples.size()) / w->channels / w->rate;
        EXPECT_GE(seconds, 0.05) << rel;
        EXPECT_LE(seconds, 3.0) << rel;
        int peak = 0;
        double energy = 0;
        for (int16_t s : w->samples) {
            peak = std::max(peak, std::abs(int(s)));
            energy += double(s) * s;
        }
        EXPECT_GE(peak, 32768 * 0.3) << rel << " is too quiet";
        EXPECT_LT(peak, 32767) << rel << " clips";
        EXPECT_GT(std::sqrt(energy / w->samples.size()), 32768 * 0.03) << rel << " is nearly silent";
        // Starting and ending near zero: no click when the effect starts or is cut at its end.
        EXPECT_LT(std::abs(int(w->samples.front())), 1000) << rel;
        EXPECT_LT(std::abs(int(w->samples.back())), 1000) << rel;
    }
}

namespace {

struct Decoded {
    int channels = 0, rate = 0;
    std::vector<short> samples;  // interleaved
    long expected = 0;           // the stream's own length in sample frames
};

// Decodes the whole file frame by frame, as the game's Ogg reader does.
std::optional<Decoded> DecodeTune() {
    std::string path = (BuildData() / "514/sfx/Mountain.ogg").string();
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_filename(path.c_str(), &error, nullptr);
    if (!v) return std::nullopt;
    stb_vorbis_info info = stb_vorbis_get_info(v);
    Decoded d;
    d.channels = info.channels;
    d.rate = int(info.sample_rate);
    d.expected = long(stb_vorbis_stream_length_in_samples(v));
    std::vector<short> buf(size_t(info.channels) * 4096);
    for (;;) {
        int n = stb_vorbis_get_frame_short_interleaved(v, info.channels, buf.data(), int(buf.size()));
        if (n == 0) break;
        d.samples.insert(d.samples.end(), buf.begin(), buf.begin() + long(n) * info.channels);
    }
    stb_vorbis_close(v);
    return d;
}

}  // namespace

TEST(AssetSounds, TuneDecodesToOneAndAHalfMinutesOfStereo) {
    std::optional<Decoded> d = DecodeTune();
    ASSERT_TRUE(d) << "stb_vorbis cannot open the tune";
    EXPECT_EQ(d->channels, 2);
    EXPECT_EQ(d->rate, 44100);
    long frames = long(d->samples.size()) / std::max(1, d->channels);
    EXPECT_EQ(frames, d->expected);
    double seconds = double(frames) / std::max(1, d->rate);
    EXPECT_GE(seconds, 60.0);
    EXPECT_LE(seconds, 120.0);
    double energy = 0;
    int peak = 0;
    for (short s : d->samples) {
        energy += double(s) * s;
        peak = std::max(peak, std::abs(int(s)));
    }
    EXPECT_GT(std::sqrt(energy / std::max<size_t>(1, d->samples.size())), 32768 * 0.05);
    EXPECT_LT(peak, 32767);
}

// The tune is played looping: the step from its last sample back to its first must be no bigger
// than the steps the music itself makes.
TEST(AssetSounds, TuneLoopsWithoutAJump) {
    std::optional<Decoded> d = DecodeTune();
    ASSERT_TRUE(d);
    ASSERT_EQ(d->channels, 2);
    size_t frames = d->samples.size() / 2;
    ASSERT_GT(frames, 1000u);
    for (int ch = 0; ch < 2; ++ch) {
        std::vector<int> steps;
        for (size_t i = 1; i < frames; ++i) steps.push_back(std::abs(d->samples[i * 2 + ch] - d->samples[(i - 1) * 2 + ch]));
        std::nth_element(steps.begin(), steps.begin() + long(steps.size() * 999 / 1000), steps.end());
        int large = steps[steps.size() * 999 / 1000];
        int seam = std::abs(d->samples[ch] - d->samples[(frames - 1) * 2 + ch]);
        EXPECT_LE(seam, large) << "channel " << ch;
    }
}
