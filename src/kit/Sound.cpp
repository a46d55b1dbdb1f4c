/*
 * Turns effect numbers and tune names into file paths and forwards requests to the sound sink,
 * keeping SoundState in step. The loaded flags track which slots hold a sound, lChan rotates
 * through the 32 channels, and musicPlaying gates pause and resume so that each acts only from the
 * matching state.
 */
#include "kit/Sound.h"

#include <algorithm>

#include "kit/Ports.h"
#include "kit/Random.h"
#include "kit/State.h"

namespace yorv {

namespace {

constexpr int kEffectChannels = 32;
constexpr int kFrameworkSounds = 90;  // slots above play at normal pitch

// Files 0-69 are the game's own, 70-99 the framework's.
rt::String EffectPath(int file) {
    // Pads to three digits: file 7 gives gameNum/sfx/007.wav and file 42 gives
    // gameNum/sfx/042.wav, while files 70-99 give common/070.wav to common/099.wav.
    if (file < 10) return rt::String(flow.gameNum) + "/sfx/00" + rt::String(file) + ".wav";
    if (file < 70) return rt::String(flow.gameNum) + "/sfx/0" + rt::String(file) + ".wav";
    return rt::String("common/0") + rt::String(file) + ".wav";
}

float EffectRate(int slot, float rate) {
    if (rate != kAutoRate) return std::clamp(rate, 0.4f, 3.0f);
    // One draw per call, whatever the slot, so the generator's sequence does not depend on
    // which sounds happen to be loaded.
    double u = Rnd();
    // Game sounds get 0.7 to 1.3 times normal pitch.
    return slot > kFrameworkSounds ? 1.0f : static_cast<float>(u * 0.6 + 0.7);
}

}  // namespace

void LoadSFX(int slot, int file) {
    // Clearing the slot first means an out-of-range file number leaves it empty rather than
    // keeping an older sound.
    sound.loaded[slot] = false;
    if (file == -1) file = slot;
    if (file < 0 || file > 99) return;
    sound.loaded[slot] = Speakers().LoadEffect(slot, EffectPath(file));
}

void PlaySFX(int slot, float rate, float volume, float pan) {
    // The rate is resolved before the loaded check, so an empty slot still consumes its random
    // draw.
    rate = EffectRate(slot, rate);
    volume = std::clamp(volume, 0.0f, 0.99f);
    pan = std::clamp(pan, -1.0f, 1.0f);
    int& effectVolume = player.settings[kSetEffectVolume];
    effectVolume = std::clamp(effectVolume, 0, 10);
    if (!sound.loaded[slot]) return;
    // The channel advances before use, so the first effect plays on channel 1 and the 33rd wraps
    // back to 1.
    sound.lChan = (sound.lChan + 1) % kEffectChannels;
    Speakers().PlayEffect(slot, sound.lChan, rate, volume * static_cast<float>(effectVolume) * 0.1f, pan);
}

void GameSound(int slot) { PlaySFX(slot, kAutoRate, 1, 0); }

void PlayTune(const rt::String& name, int loop) {
    if (name.Length() == 0) return;
    sound.lastTune = name;
    if (sound.musicPlaying != 0) StopTune();
    Speakers().PlayMusic(rt::String(flow.gameNum) + "/sfx/" + name + ".ogg", loop);
    sound.musicPlaying = 1;
    int& musicVolume = player.settings[kSetMusicVolume];
    musicVolume = std::clamp(musicVolume, 0, 10);
    Speakers().SetMusicVolume(static_cast<float>(musicVolume) * 0.0999f);
}

void PauseTune() {
    if (sound.musicPlaying != 1) return;
    sound.musicPlaying = 2;
    Speakers().PauseMusic();
}

void ResumeTune() {
    if (sound.musicPlaying != 2) return;
    sound.musicPlaying = 1;
    Speakers().ResumeMusic();
}

void StopTune() {
    Speakers().StopMusic();
    sound.musicPlaying = 0;
}

}  // namespace yorv
