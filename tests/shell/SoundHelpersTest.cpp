// The game's sound and music helpers through the audio sink over a real device and a data folder
// of sox-made sounds.
#include <gtest/gtest.h>

#include <cmath>

#include "AudioTestSupport.h"
#include "GameRun.h"
#include "audio/Audio.h"
#include "audio/drvAudio.h"
#include "io/Files.h"
#include "kit/Ports.h"
#include "kit/Random.h"
#include "kit/Sound.h"
#include "kit/State.h"
#include "shell/HostPorts.h"

namespace {

using audio::drvAudio;
using audiotest::Frequency;
using audiotest::Recording;
using audiotest::Sounds;
using audiotest::Span;

using audiotest::Wait;

// Each test gets a fresh device and sink over a data folder built once for the suite; the game
// globals these tests read are set again in SetUp because they keep their values between tests.
class SoundHelpersTest : public testing::Test {
protected:
    // Game 514's folder gets effects 1, 7 and 12 and the shared folder gets 98, all 0.2 s tones at
    // 440 Hz; the 0.3 s tone is also encoded as Mountain.ogg, the one tune PlayTune can find.
    static void SetUpTestSuite() {
        audiotest::UseWaveOutput();
        dir = std::make_unique<testing_support::TempDir>();
        std::filesystem::path data = *dir / "data";
        std::filesystem::create_directories(data / "514" / "sfx");
        std::filesystem::create_directories(data / "common");
        audiotest::MakeTone(data / "514/sfx/001.wav", 440, 0.2);
        audiotest::MakeTone(data / "514/sfx/007.wav", 440, 0.2);
        audiotest::MakeTone(data / "514/sfx/012.wav", 440, 0.2);
        audiotest::MakeTone(data / "common/098.wav", 440, 0.2);
        audiotest::MakeTone(data / "514/sfx/tune.wav", 440, 0.3);
        audiotest::Run("oggenc -Q -o " + (data / "514/sfx/Mountain.ogg").string() + " " +
                       (data / "514/sfx/tune.wav").string());
    }
    static void TearDownTestSuite() { dir.reset(); }

    void SetUp() override {
        io::SetAppDir(rt::String(dir->Path().string()));
        yorv::flow.gameNum = 514;
        yorv::player.settings[yorv::kSetMusicVolume] = 7;
        yorv::player.settings[yorv::kSetEffectVolume] = 10;
        yorv::sound.lChan = 0;
        yorv::sound.musicPlaying = 0;
        device = std::make_unique<drvAudio>();
        audio::SetAudioDevice(device.get());
        sink = std::make_unique<yorv::AudioSink>();
        yorv::InstallPorts({.sound = sink.get()});
        // Slots 1 and 98 are filled before every test; a file number of -1 takes the file numbered
        // as the slot, as the loading cases show.
        yorv::LoadSFX(1, -1);
        yorv::LoadSFX(98, -1);
    }

    void TearDown() override {
        // Ports are cleared before the sink is freed and the device unset before it is freed, so
        // the game keeps no pointer to either; gtest runs this again after Finish, when both
        // pointers are already null.
        yorv::InstallPorts({});
        sink.reset();
        audio::SetAudioDevice(nullptr);
        device.reset();
    }

    Recording Finish() {
        TearDown();
        return audiotest::ReadRecording(audiotest::UseWaveOutput());
    }

    float Property(int channel, ALenum property) {
        float value = 0;
        alGetSourcef(device->Source(channel), property, &value);
        return value;
    }

    static inline std::unique_ptr<testing_support::TempDir> dir;
    std::unique_ptr<drvAudio> device;
    std::unique_ptr<yorv::AudioSink> sink;
};

TEST_F(SoundHelpersTest, LoadSfxFillsSlotsFromNumberedFiles) {
    // A slot can load another number's file, and a number with no file in either folder leaves the
    // slot empty.
    struct Case {
        int slot, file;
        bool filled;
    } cases[] = {
        {96, 7, true},    // 514/sfx/007.wav
        {12, -1, true},   // 514/sfx/012.wav
        {98, -1, true},   // common/098.wav
        {5, -1, false},   // no 514/sfx/005.wav
        {20, 100, false}, // no such file number
        {1, 2, false},    // a missing file empties a filled slot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        yorv::LoadSFX(c.slot, c.file);
        EXPECT_EQ(yorv::sound.loaded[c.slot], c.filled);
    }
}

// Every call with the automatic rate draws one number, whether or not the sound plays.
TEST_F(SoundHelpersTest, PlaySfxDrawsOnePitchPerCall) {
    // Slot 1 twice takes channels 1 and 2 at drawn rates; slot 98 plays at rate 1 on channel 3
    // though a number is still drawn; slot 50, never loaded, takes no channel and leaves the
    // counter alone.
    struct Case {
        int slot;
        float expectedRate;  // 0: drawn
        int channel;         // the channel that played it, 0 for none
    } cases[] = {{1, 0, 1}, {1, 0, 2}, {98, 1, 3}, {50, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        std::uint32_t before = yorv::rng.seed;
        int lastChannel = yorv::sound.lChan;
        yorv::PlaySFX(c.slot);
        // One step of a 32-bit linear congruential generator; the unsigned arithmetic wraps modulo
        // 2^32.
        std::uint32_t state = before * 1664525u + 1013904223u;
        EXPECT_EQ(yorv::rng.seed, state);
        if (c.channel == 0) {
            EXPECT_EQ(yorv::sound.lChan, lastChannel);
            continue;
        }
        EXPECT_EQ(yorv::sound.lChan, c.channel);
        // The top 24 bits of the new state as a fraction in [0, 1), scaled into [0.7, 1.3): a
        // fraction of 0.5 gives 0.5 * 0.6 + 0.7 = 1.0.
        float drawn = static_cast<float>((state >> 8) / 16777216.0 * 0.6 + 0.7);
        float rate = Property(c.channel, AL_PITCH);
        EXPECT_EQ(rate, c.expectedRate != 0 ? c.expectedRate : drawn);
        EXPECT_GE(rate, 0.7f);
        EXPECT_LE(rate, 1.3f);
        EXPECT_FLOAT_EQ(Property(c.channel, AL_GAIN), 0.99f);
    }
}

// The arguments after the slot act as rate, volume and pan: a setting of 14 drops to 10, a rate of
// 5 to 3, and a pan of -3 to -1, which puts the source at angle -1 radian, x = sin(-1), z =
// -cos(-1).
TEST_F(SoundHelpersTest, PlaySfxClampsItsArgumentsAndTheVolumeSetting) {
    yorv::player.settings[yorv::kSetEffectVolume] = 14;
    yorv::PlaySFX(1, 5, 2, -3);
    EXPECT_EQ(yorv::player.settings[yorv::kSetEffectVolume], 10);
    EXPECT_EQ(Property(1, AL_PITCH), 3.0f);
    EXPECT_FLOAT_EQ(Property(1, AL_GAIN), 0.99f);
    std::array<float, 3> position;
    alGetSourcefv(device->Source(1), AL_POSITION, position.data());
    EXPECT_FLOAT_EQ(position[0], std::sin(-1.0f));
    EXPECT_FLOAT_EQ(position[2], -std::cos(-1.0f));

    // A rate of 0.1 is raised to 0.4, and the gain is volume times setting times 0.1: 0.5 * 4 *
    // 0.1 = 0.2; this second play takes channel 2.
    yorv::player.settings[yorv::kSetEffectVolume] = 4;
    yorv::PlaySFX(1, 0.1f, 0.5f, 0);
    EXPECT_FLOAT_EQ(Property(2, AL_PITCH), 0.4f);
    EXPECT_FLOAT_EQ(Property(2, AL_GAIN), 0.5f * 4 * 0.1f);
}

// With the counter at 0 from SetUp, plays go to channels 1 to 31 and then wrap to 0 and 1; the 33
// plays come faster than a 0.2 s tone ends, so all 32 channels still sound.
TEST_F(SoundHelpersTest, EffectsRotateThroughThirtyTwoChannels) {
    std::vector<int> channels;
    for (int i = 0; i < 33; ++i) {
        yorv::PlaySFX(1);
        channels.push_back(yorv::sound.lChan);
    }
    EXPECT_EQ(channels[0], 1);
    EXPECT_EQ(channels[30], 31);
    EXPECT_EQ(channels[31], 0);
    EXPECT_EQ(channels[32], 1);
    for (int channel = 0; channel < 32; ++channel) EXPECT_EQ(device->ChannelState(channel), drvAudio::kPlaying);
}

TEST_F(SoundHelpersTest, EffectsAreHeardAtTheirPitchAndTheEffectVolume) {
    yorv::rng.seed = 1234;  // the first draw is 0.7143077: rate 1.1285846
    yorv::PlaySFX(1);
    Wait(400);
    yorv::PlaySFX(1, 2);
    Wait(300);
    yorv::player.settings[yorv::kSetEffectVolume] = 0;
    yorv::PlaySFX(1, 1);
    Wait(300);
    Recording out = Finish();

    std::vector<Span> sounds = Sounds(out, 0.005f);
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_NEAR(Frequency(out.left, sounds[0], out.rate), 440 * 1.1285846, 5);
    EXPECT_NEAR(sounds[0].Seconds(out.rate), 0.2 / 1.1285846, 0.01);
    EXPECT_NEAR(Frequency(out.left, sounds[1], out.rate), 880, 10);
}

// musicPlaying is 0 when stopped, 1 when playing and 2 when paused; pausing with nothing playing
// or playing an empty name leaves it at 0, and resuming after a stop leaves the device stopped.
TEST_F(SoundHelpersTest, TuneStateFollowsPlayPauseResumeAndStop) {
    yorv::PauseTune();
    EXPECT_EQ(yorv::sound.musicPlaying, 0);
    yorv::PlayTune("", 1);
    EXPECT_EQ(yorv::sound.musicPlaying, 0);

    yorv::PlayTune("Mountain", 1);
    EXPECT_EQ(yorv::sound.musicPlaying, 1);
    EXPECT_EQ(device->MusicState(), drvAudio::kPlaying);
    EXPECT_FLOAT_EQ(Property(drvAudio::kMusicChannel, AL_GAIN), 7 * 0.0999f);
    yorv::PauseTune();
    EXPECT_EQ(yorv::sound.musicPlaying, 2);
    EXPECT_EQ(device->MusicState(), drvAudio::kPaused);
    yorv::ResumeTune();
    EXPECT_EQ(yorv::sound.musicPlaying, 1);
    EXPECT_EQ(device->MusicState(), drvAudio::kPlaying);
    yorv::StopTune();
    EXPECT_EQ(yorv::sound.musicPlaying, 0);
    yorv::ResumeTune();
    EXPECT_EQ(device->MusicState(), drvAudio::kStopped);

    // A tune that is missing still counts as playing; the device just has nothing to play.
    yorv::PlayTune("Valley", 0);
    EXPECT_EQ(yorv::sound.musicPlaying, 1);
    EXPECT_EQ(yorv::sound.lastTune, rt::String("Valley"));
    EXPECT_EQ(device->MusicState(), drvAudio::kStopped);
}

// Wait returns the seconds it really waited, so each heard span is compared with real time; played
// with 1, the tune loops, so the first span outlasts the 0.3 s file.
TEST_F(SoundHelpersTest, ALoopingTuneIsHeardUntilPausedAndAgainAfterResuming) {
    yorv::PlayTune("Mountain", 1);
    double played = Wait(800);
    yorv::PauseTune();
    double paused = Wait(400);
    yorv::ResumeTune();
    double resumed = Wait(300);
    yorv::StopTune();
    Recording out = Finish();

    std::vector<Span> sounds = Sounds(out);
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_NEAR(sounds[0].Seconds(out.rate), played, 0.03);  // longer than the 0.3 s tune
    EXPECT_NEAR(sounds[0].GapTo(sounds[1], out.rate), paused, 0.03);
    EXPECT_NEAR(sounds[1].Seconds(out.rate), resumed, 0.03);
}

}  // namespace
