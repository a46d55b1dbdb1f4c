// The real game's sound: with no audio device it runs silently and says so once; with one, the
// loading screen's logo jingle is heard.
#include <gtest/gtest.h>

#include <cstdlib>

#include "AudioTestSupport.h"
#include "GameRun.h"
#include "audio/Decoders.h"

namespace {

using testing_support::GameRun;
using testing_support::RunGame;
using testing_support::TempDir;

// Runs the game with OpenAL reading the given configuration.
GameRun RunWithAudioConfig(const TempDir& dir, const std::string& config, const std::vector<std::string>& args) {
    testing_support::WriteFile(dir / "alsoft.conf", config);
    const char* previous = std::getenv("ALSOFT_CONF");
    std::string saved = previous ? previous : "";
    setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
    GameRun run = RunGame(args, dir.Path());
    if (previous)
        setenv("ALSOFT_CONF", saved.c_str(), 1);
    else
        unsetenv("ALSOFT_CONF");
    return run;
}

TEST(GameAudioTest, WithoutAnAudioDeviceTheGameRunsSilentlyAndSaysSoOnce) {
    // No device can be opened: the wave backend with no file to write, and ALSA asked for a device
    // that does not exist (the ALSA library itself reports that at length).
    for (const char* config : {"[general]\ndrivers = wave\n[wave]\nfile =\n",
                               "[general]\ndrivers = alsa\n[alsa]\ndevice = orvanel-no-such-device\n"}) {
        TempDir dir;
        GameRun run = RunWithAudioConfig(dir, config, {"--fixed-clock", "--frames", "90"});
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output, "orvanel: no audio device; playing without sound\n") << config;
    }
}

TEST(GameAudioTest, TheLoadingScreenPlaysTheLogoJingle) {
    std::filesystem::path jingle = testing_support::GameExecutable().parent_path() / "data/514/sfx/007.wav";
    std::optional<audio::AudioData> sound = audio::LoadAudioData(rt::String(std::filesystem::absolute(jingle).string()));
    if (!sound) GTEST_SKIP() << "no generated data folder beside the game";
    double seconds = static_cast<double>(sound->length) / sound->rate;

    TempDir dir;
    std::filesystem::path output = dir / "output.wav";
    // Real time, so the jingle has time to play out before the game ends.
    int updates = 60 + static_cast<int>(seconds * 60);
    GameRun run = RunWithAudioConfig(dir, audiotest::WaveConfig(output), {"--frames", std::to_string(updates)});
    ASSERT_EQ(run.status, 0) << run.output;
    audiotest::Recording out = audiotest::ReadRecording(output);
    std::vector<audiotest::Span> sounds = audiotest::Sounds(out, 0.01f, 0.2);
    ASSERT_FALSE(sounds.empty());
    // Played at its own rate (framework sounds get no random pitch): as long as the file.
    EXPECT_NEAR(sounds.front().Seconds(out.rate), seconds, 0.1);
}

}  // namespace
