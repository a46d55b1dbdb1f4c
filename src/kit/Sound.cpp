#include "kit/Sound.h"

#include <algorithm>

#include "audio/Audio.h"
#include "kit/State.h"
#include "kit/Random.h"

namespace yorv {

std::array<std::shared_ptr<audio::Sound>, 100> YORV_SFX;
int YORV_LChan = 0;
rt::String YORV_LastTune;

namespace {

constexpr int kEffectChannels = 32;
constexpr int kFrameworkSounds = 90;  // slots above play at normal pitch

// Files 0-69 are the game's own, 70-99 the framework's.
rt::String EffectPath(int file) {
    if (file < 10) return rt::String(YORV_GameNum) + "/sfx/00" + rt::String(file) + ".wav";
    if (file < 70) return rt::String(YORV_GameNum) + "/sfx/0" + rt::String(file) + ".wav";
    return rt::String("common/0") + rt::String(file) + ".wav";
}

float EffectRate(int slot, float rate) {
    if (rate != kAutoRate) return std::clamp(rate, 0.4f, 3.0f);
    // One draw per call, whatever the slot, so the generator's sequence does not depend on
    // which sounds happen to be loaded.
    double u = Rnd();
    return slot > kFrameworkSounds ? 1.0f : static_cast<float>(u * 0.6 + 0.7);
}

}  // namespace

void LoadSFX(int slot, int file) {
    YORV_SFX[slot] = nullptr;
    if (file == -1) file = slot;
    if (file < 0 || file > 99) return;
    YORV_SFX[slot] = audio::LoadSound(EffectPath(file));
}

void PlaySFX(int slot, float rate, float volume, float pan) {
    rate = EffectRate(slot, rate);
    volume = std::clamp(volume, 0.0f, 0.99f);
    pan = std::clamp(pan, -1.0f, 1.0f);
    YORV_Set[kSetEffectVolume] = std::clamp(YORV_Set[kSetEffectVolume], 0, 10);
    if (!YORV_SFX[slot]) return;

    YORV_LChan = (YORV_LChan + 1) % kEffectChannels;
    audio::StopChannel(YORV_LChan);
    // The channel keeps its settings across sounds, so they are set before the sound starts:
    // set afterwards, its first moments would play with the previous effect's rate and volume.
    audio::SetChannelRate(YORV_LChan, rate);
    audio::SetChannelVolume(YORV_LChan, volume * static_cast<float>(YORV_Set[kSetEffectVolume]) * 0.1f);
    audio::SetChannelPan(YORV_LChan, pan);
    audio::PlaySound(YORV_SFX[slot], YORV_LChan, 0);
}

void PlayTune(const rt::String& name, int loop) {
    if (name.Length() == 0) return;
    YORV_LastTune = name;
    if (YORV_MusicPlaying != 0) {
        audio::StopMusic();
        YORV_MusicPlaying = 0;
    }
    audio::PlayMusic(rt::String(YORV_GameNum) + "/sfx/" + name + ".ogg", loop);
    YORV_MusicPlaying = 1;
    YORV_Set[kSetMusicVolume] = std::clamp(YORV_Set[kSetMusicVolume], 0, 10);
    audio::SetMusicVolume(static_cast<float>(YORV_Set[kSetMusicVolume]) * 0.0999f);
}

void PauseTune() {
    if (YORV_MusicPlaying != 1) return;
    YORV_MusicPlaying = 2;
    audio::PauseMusic();
}

void ResumeTune() {
    if (YORV_MusicPlaying != 2) return;
    YORV_MusicPlaying = 1;
    audio::ResumeMusic();
}

void StopTune() {
    audio::StopMusic();
    YORV_MusicPlaying = 0;
}

}  // namespace yorv
