#include "audio/Audio.h"

#include "audio/drvAudio.h"

namespace audio {

namespace {
drvAudio* device = nullptr;
}

void SetAudioDevice(drvAudio* d) { device = d; }
drvAudio* AudioDevice() { return device; }
void SetMusicVolume(float volume) {
    if (device) device->SetMusicVolume(volume);
}
void StopMusic() {
    if (device) device->StopMusic();
}

}  // namespace audio
