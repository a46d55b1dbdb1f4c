// The audio module: the game's calls on the sound device.
#pragma once

namespace audio {

class drvAudio;

void SetAudioDevice(drvAudio* device);
drvAudio* AudioDevice();
void SetMusicVolume(float volume);
void StopMusic();

}  // namespace audio
