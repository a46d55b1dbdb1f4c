// The audio module: the game's calls on the sound device. Sounds are loaded from data-folder
// paths and played on numbered channels 0-31; channel 32 belongs to the music.
#pragma once

#include <memory>

#include "runtime/String.h"

namespace audio {

class drvAudio;
class drvSample;

// A loaded sound effect. Its sample stays alive while a Sound or a playing channel refers to it.
class Sound {
public:
    explicit Sound(std::shared_ptr<drvSample> sample) : sample(std::move(sample)) {}
    std::shared_ptr<drvSample> sample;
};

void SetAudioDevice(drvAudio* device);
drvAudio* AudioDevice();

// Null when the file is missing, is not ".wav" or ".ogg", or does not decode.
std::shared_ptr<Sound> LoadSound(const rt::String& path);
// flags != 0 loops. Always 0; a null sound plays nothing.
int PlaySound(const std::shared_ptr<Sound>& sound, int channel, int flags);
void StopChannel(int channel);
void SetChannelVolume(int channel, float volume);
void SetChannelPan(int channel, float pan);
void SetChannelRate(int channel, float rate);

// Restarts the music from the beginning with the file; -1 when it cannot be loaded.
int PlayMusic(const rt::String& path, int flags);
void PauseMusic();
void ResumeMusic();
void StopMusic();
void SetMusicVolume(float volume);

}  // namespace audio
