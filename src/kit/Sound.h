// The game's sound and music helpers: numbered effect slots played on 32 rotating channels with
// the player's effect volume, and one named tune at a time with a playing/paused/stopped flag.
// The sounds themselves belong to the sound sink (kit/Ports.h).
#pragma once

#include <array>

#include "runtime/String.h"

namespace yorv {

// Written by the helpers below.
struct SoundState {
    std::array<bool, 100> loaded{};  // effect slots holding a sound (YORV_SFX)
    int lChan = 0;                   // YORV_LChan: effect channel used last, 0-31
    rt::String lastTune;             // YORV_LastTune: name of the tune played last
    int musicPlaying = 0;            // YORV_MusicPlaying: 0 stopped, 1 playing, 2 paused
};
inline SoundState sound;

// Rate that asks for a random pitch (game sounds) or normal pitch (framework sounds above 90).
inline constexpr float kAutoRate = -1;

// Loads effect file number file (-1: the slot's own number) into the slot; the slot stays empty
// when the file is missing or does not decode.
void LoadSFX(int slot, int file);
// rate 0.4-3 or kAutoRate, volume 0-0.99 before the effect-volume setting, pan -1 (left) to 1.
void PlaySFX(int slot, float rate = kAutoRate, float volume = 0.99f, float pan = 0);
// The sounds of play: a random pitch, full volume, centred.
void GameSound(int slot);

// Starts the game's tune "name" (514/sfx/name.ogg); loop 1 repeats it.
void PlayTune(const rt::String& name, int loop);
void PauseTune();
void ResumeTune();
void StopTune();

}  // namespace yorv
