// The audio device heard through OpenAL Soft's wave backend: each test plays through a real
// device, closes it, and looks at what was mixed.
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "GameRun.h"
#include "audio/Decoders.h"
#include "audio/drvAudio.h"

namespace {

using audiotest::Frequency;
using audiotest::Recording;
using audiotest::Rms;
using audiotest::Sounds;
using audiotest::Span;

using audiotest::Wait;

// How far a span's edge may sit from the moment of the call that caused it: the device mixes on
// a thread of its own, which a loaded machine may leave waiting for a core for tens of
// milliseconds. Every wait it is compared against is 200 ms or more.
constexpr double kTimingSlack = 0.1;

class DeviceTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        audiotest::UseWaveOutput();
        dir = std::make_unique<testing_support::TempDir>();
        audiotest::MakeTone(*dir / "a440.wav", 440, 0.3);
        audiotest::MakeTone(*dir / "a440long.wav", 440, 1.0);
        audiotest::MakeTone(*dir / "e660.wav", 660, 0.2);
        audiotest::MakeTone(*dir / "blip.wav", 440, 0.05);
        audiotest::Run("oggenc -Q -o " + Path("loop.ogg") + " " + Path("a440.wav"));
        audiotest::MakeTone(*dir / "a440x4.wav", 440, 4.0);
        audiotest::Run("oggenc -Q -o " + Path("x4.ogg") + " " + Path("a440x4.wav"));
        audiotest::Run("sox -n -r 22050 -b 16 -c 3 " + Path("three.wav") + " synth 0.2 sine 440");
        audiotest::Run("oggenc -Q -o " + Path("three.ogg") + " " + Path("three.wav"));
    }
    static void TearDownTestSuite() { dir.reset(); }

    void SetUp() override { device = std::make_unique<audio::drvAudio>(); }

    static std::string Path(const std::string& name) { return (*dir / name).string(); }

    std::shared_ptr<audio::drvSample> Load(const std::string& name) {
        std::shared_ptr<audio::drvSample> sample = device->LoadSample(rt::String(Path(name)));
        EXPECT_TRUE(sample) << name;
        return sample;
    }

    // Closes the device, which finishes the output file, and reads it back.
    Recording Finish() {
        device.reset();
        return audiotest::ReadRecording(audiotest::UseWaveOutput());
    }

    static inline std::unique_ptr<testing_support::TempDir> dir;
    std::unique_ptr<audio::drvAudio> device;
};

TEST_F(DeviceTest, RateTwoPlaysTwiceAsFastAndAnOctaveHigher) {
    std::shared_ptr<audio::drvSample> tone = Load("a440.wav");
    device->PlaySample(tone, 0, 0);
    Wait(450);
    device->SetRate(1, 2);
    device->PlaySample(tone, 1, 0);
    Wait(300);
    Recording out = Finish();

    std::vector<Span> sounds = Sounds(out);
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_NEAR(sounds[0].Seconds(out.rate), 0.30, 0.01);
    EXPECT_NEAR(sounds[1].Seconds(out.rate), 0.15, 0.01);
    EXPECT_NEAR(Frequency(out.left, sounds[0], out.rate), 440, 5);
    EXPECT_NEAR(Frequency(out.left, sounds[1], out.rate), 880, 10);
}

TEST_F(DeviceTest, VolumeBelongsToTheChannelAndZeroIsSilent) {
    std::shared_ptr<audio::drvSample> tone = Load("a440.wav");
    device->PlaySample(tone, 6, 0);
    Wait(400);
    device->SetVolume(5, 0.5f);
    device->PlaySample(tone, 5, 0);
    Wait(400);
    device->PlaySample(tone, 5, 0);
    Wait(400);
    device->SetVolume(7, 0);
    device->PlaySample(tone, 7, 0);
    Wait(400);
    Recording out = Finish();

    std::vector<Span> sounds = Sounds(out, 0.005f);
    ASSERT_EQ(sounds.size(), 3u);
    double full = Rms(out.left, sounds[0]);
    EXPECT_GT(full, 0.1);
    EXPECT_NEAR(Rms(out.left, sounds[1]) / full, 0.5, 0.02);
    EXPECT_NEAR(Rms(out.left, sounds[2]) / full, 0.5, 0.02);
}

TEST_F(DeviceTest, PanMovesTheSoundBetweenLeftAndRight) {
    std::shared_ptr<audio::drvSample> tone = Load("a440.wav");
    const float pans[] = {-1, 0, 1};
    for (int i = 0; i < 3; ++i) {
        device->SetPan(i, pans[i]);
        device->PlaySample(tone, i, 0);
        Wait(400);
    }
    Recording out = Finish();

    std::vector<Span> sounds = Sounds(out);
    ASSERT_EQ(sounds.size(), 3u);
    EXPECT_GT(Rms(out.left, sounds[0]), 20 * Rms(out.right, sounds[0]));
    EXPECT_NEAR(Rms(out.left, sounds[1]) / Rms(out.right, sounds[1]), 1, 0.01);
    EXPECT_GT(Rms(out.right, sounds[2]), 20 * Rms(out.left, sounds[2]));
}

TEST_F(DeviceTest, ASoundOnABusyChannelCutsTheFirstOffWhileOtherChannelsMix) {
    std::shared_ptr<audio::drvSample> low = Load("a440long.wav");
    std::shared_ptr<audio::drvSample> high = Load("e660.wav");
    device->PlaySample(low, 3, 0);
    double lowAlone = Wait(200);
    device->PlaySample(high, 3, 0);
    Wait(600);
    device->PlaySample(low, 3, 0);
    Wait(200);
    device->PlaySample(high, 4, 0);
    Wait(1000);
    Recording out = Finish();

    std::vector<Span> sounds = Sounds(out);
    ASSERT_EQ(sounds.size(), 2u);
    // Cut off: 0.2 s of the low tone, then the whole high one, and nothing of the low after it.
    EXPECT_NEAR(sounds[0].Seconds(out.rate), lowAlone + 0.2, kTimingSlack);
    Span tail{sounds[0].to - out.rate / 10, sounds[0].to};
    EXPECT_NEAR(Frequency(out.left, tail, out.rate), 660, 8);
    // Mixed: the low tone plays its full second; while both play the waveform is no longer the
    // pure low tone, and after the high one ends it is again.
    EXPECT_NEAR(sounds[1].Seconds(out.rate), 1.0, 0.005);
    Span alone{sounds[1].from + out.rate / 2, sounds[1].from + out.rate * 9 / 10};
    Span both{sounds[1].from + out.rate / 4, sounds[1].from + out.rate * 2 / 5};
    EXPECT_NEAR(Frequency(out.left, alone, out.rate), 440, 5);
    EXPECT_GT(Rms(out.left, both), 1.2 * Rms(out.left, alone));
}

TEST_F(DeviceTest, AnEndedSoundLeavesItsChannelStopped) {
    std::shared_ptr<audio::drvSample> blip = Load("blip.wav");
    device->PlaySample(blip, 2, 0);
    EXPECT_EQ(device->ChannelState(2), audio::drvAudio::kPlaying);
    Wait(250);
    device->PauseChannel(2);
    EXPECT_EQ(device->ChannelState(2), audio::drvAudio::kStopped);
    device->ResumeChannel(2);
    EXPECT_EQ(device->ChannelState(2), audio::drvAudio::kStopped);
    Wait(200);
    Recording out = Finish();
    std::vector<Span> sounds = Sounds(out);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_NEAR(sounds[0].Seconds(out.rate), 0.05, 0.01);
}

TEST_F(DeviceTest, LoopingMusicKeepsPlayingAndOnceOnlyMusicEnds) {
    ASSERT_EQ(device->PlayMusic(rt::String(Path("loop.ogg")), 1), 0);
    double looped = Wait(1000);
    EXPECT_EQ(device->MusicState(), audio::drvAudio::kPlaying);
    device->StopMusic();
    EXPECT_EQ(device->MusicState(), audio::drvAudio::kStopped);
    Wait(200);
    ASSERT_EQ(device->PlayMusic(rt::String(Path("loop.ogg")), 0), 0);
    Wait(500);
    EXPECT_EQ(device->MusicState(), audio::drvAudio::kStopped);
    Recording out = Finish();

    std::vector<Span> sounds = Sounds(out);
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_NEAR(sounds[0].Seconds(out.rate), looped, kTimingSlack);
    EXPECT_NEAR(sounds[1].Seconds(out.rate), 0.3, 0.01);
}

// With a page missing from its middle, a tune decodes to less than its last page states: the
// music is what decodes, no more and no less.
TEST_F(DeviceTest, MusicMissingAPagePlaysWhatDecodes) {
    std::string ogg = testing_support::ReadFile(*dir / "x4.ogg");
    std::vector<size_t> pages;
    for (size_t at = ogg.find("OggS"); at != std::string::npos; at = ogg.find("OggS", at + 1)) pages.push_back(at);
    ASSERT_GE(pages.size(), 4u);
    size_t gone = pages[pages.size() - 2];
    testing_support::WriteFile(*dir / "gap.ogg", ogg.substr(0, gone) + ogg.substr(pages.back()));
    std::optional<audio::AudioData> decoded = audio::LoadAudioData(rt::String(Path("gap.ogg")));
    ASSERT_TRUE(decoded);
    double seconds = static_cast<double>(decoded->length) / decoded->rate;
    ASSERT_LT(seconds, 3.5);
    ASSERT_EQ(device->PlayMusic(rt::String(Path("gap.ogg")), 0), 0);
    Wait(static_cast<int>(seconds * 1000) + 300);
    EXPECT_EQ(device->MusicState(), audio::drvAudio::kStopped);  // no silence played on to the stated end
    Recording out = Finish();

    std::vector<Span> sounds = Sounds(out);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_NEAR(sounds[0].Seconds(out.rate), seconds, 0.01);
}

TEST_F(DeviceTest, PausedMusicIsSilentAndResumesWhereItStopped) {
    device->PlayMusic(rt::String(Path("loop.ogg")), 1);
    Wait(300);
    device->PauseMusic();
    EXPECT_EQ(device->MusicState(), audio::drvAudio::kPaused);
    double paused = Wait(400);
    device->ResumeMusic();
    EXPECT_EQ(device->MusicState(), audio::drvAudio::kPlaying);
    Wait(300);
    Recording out = Finish();

    std::vector<Span> sounds = Sounds(out);
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_NEAR(sounds[0].GapTo(sounds[1], out.rate), paused, kTimingSlack);
    EXPECT_NEAR(Frequency(out.left, sounds[1], out.rate), 440, 5);
}

TEST_F(DeviceTest, SuspendPausesPlayingChannelsAndResumeLeavesGamePausedOnesPaused) {
    std::shared_ptr<audio::drvSample> tone = Load("a440long.wav");
    device->PlayMusic(rt::String(Path("loop.ogg")), 1);
    device->PlaySample(tone, 9, 0);
    device->PauseChannel(9);
    Wait(200);
    device->Suspend();
    EXPECT_EQ(device->MusicState(), audio::drvAudio::kPlaying);
    double suspended = Wait(400);
    device->Resume();
    Wait(200);
    EXPECT_EQ(device->ChannelState(9), audio::drvAudio::kPaused);
    Recording out = Finish();

    std::vector<Span> sounds = Sounds(out);
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_NEAR(sounds[0].GapTo(sounds[1], out.rate), suspended, kTimingSlack);
    EXPECT_NEAR(Frequency(out.left, sounds[1], out.rate), 440, 5);  // the music alone
}

TEST_F(DeviceTest, PlayMusicOfAFileThatDoesNotLoadStopsTheMusic) {
    device->PlayMusic(rt::String(Path("loop.ogg")), 1);
    double played = Wait(200);
    EXPECT_EQ(device->PlayMusic(rt::String(Path("missing.ogg")), 1), -1);
    EXPECT_EQ(device->MusicState(), audio::drvAudio::kStopped);
    EXPECT_EQ(device->PlayMusic(rt::String(Path("a440.wav.txt")), 1), -1);
    Wait(300);
    Recording out = Finish();
    std::vector<Span> sounds = Sounds(out);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_NEAR(sounds[0].Seconds(out.rate), played, kTimingSlack);
}

TEST_F(DeviceTest, SoundsOpenAlCannotPlayAreNotLoaded) {
    EXPECT_FALSE(device->LoadSample(rt::String(Path("three.ogg"))));
    EXPECT_FALSE(device->LoadSample(rt::String(Path("missing.wav"))));
}

// With every other source taken, channels borrow the sources of channels whose sound has ended,
// and keep their own volume when they do.
TEST_F(DeviceTest, ChannelsTakeOverSourcesOfStoppedChannels) {
    std::vector<ALuint> hoard;
    for (;;) {
        ALuint source = 0;
        alGetError();
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) break;
        hoard.push_back(source);
    }
    ASSERT_GE(hoard.size(), 2u);
    alDeleteSources(2, hoard.data() + hoard.size() - 2);
    hoard.resize(hoard.size() - 2);

    std::shared_ptr<audio::drvSample> blip = Load("blip.wav");
    std::shared_ptr<audio::drvSample> tone = Load("a440long.wav");
    device->SetVolume(0, 0);
    ASSERT_EQ(device->PlaySample(blip, 0, 0), 0);
    ASSERT_EQ(device->PlaySample(tone, 1, 1), 0);
    EXPECT_EQ(device->PlaySample(blip, 2, 0), -1);  // channel 0 is still playing
    double takeOver = Wait(200);
    ALuint borrowed = device->Source(0);
    EXPECT_EQ(device->PlaySample(tone, 2, 0), 0);
    EXPECT_EQ(device->Source(2), borrowed);
    EXPECT_EQ(device->Source(0), 0u);
    Wait(300);
    device->StopChannel(1);
    Wait(900);
    alDeleteSources(static_cast<ALsizei>(hoard.size()), hoard.data());
    Recording out = Finish();

    // The looping tone, then channel 2's one-second tone heard to its end at full volume.
    std::vector<Span> sounds = Sounds(out);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_NEAR(sounds[0].Seconds(out.rate), takeOver + 1.0, kTimingSlack);
    Span end{sounds[0].to - out.rate / 5, sounds[0].to - out.rate / 20};
    Span start{sounds[0].from + out.rate / 20, sounds[0].from + out.rate / 5};
    EXPECT_NEAR(Rms(out.left, end) / Rms(out.left, start), 1, 0.05);
}

TEST_F(DeviceTest, BuffersOfDroppedSamplesAreDeletedOnceNothingPlaysThem) {
    std::shared_ptr<audio::drvSample> playing = Load("blip.wav");
    std::shared_ptr<audio::drvSample> unused = Load("blip.wav");
    const ALuint playingBuffer = playing->buffer, unusedBuffer = unused->buffer;
    device->PlaySample(std::move(playing), 0, 0);
    unused.reset();
    // A load that makes no buffer of its own, so no deleted name can come back.
    const rt::String missing(Path("missing.wav"));
    device->LoadSample(missing);
    EXPECT_FALSE(alIsBuffer(unusedBuffer));
    EXPECT_TRUE(alIsBuffer(playingBuffer));  // still playing on channel 0
    Wait(200);
    EXPECT_EQ(device->ChannelState(0), audio::drvAudio::kStopped);
    device->LoadSample(missing);
    EXPECT_FALSE(alIsBuffer(playingBuffer));
}

}  // namespace
