/*
 * Forwards the game's sound and music calls to the one drvAudio set at start-up, and each call
 * does nothing while none is set. Paths go through io::FixDataPath before the device loads them.
 */
#include "audio/Audio.h"

#include "audio/drvAudio.h"
#include "io/Files.h"

namespace audio {

namespace {
// Set once at start-up; null only in programs that run without the host.
drvAudio* device = nullptr;
}  // namespace

void SetAudioDevice(drvAudio* d) { device = d; }
drvAudio* AudioDevice() { return device; }

std::shared_ptr<Sound> LoadSound(const rt::String& path) {
    if (!device) return nullptr;
    std::shared_ptr<drvSample> sample = device->LoadSample(io::FixDataPath(path));
    // A sample the device could not load gives a null Sound, never a Sound without a sample.
    return sample ? std::make_shared<Sound>(std::move(sample)) : nullptr;
}

int PlaySound(const std::shared_ptr<Sound>& sound, int channel, int flags) {
    // Playing needs a device, a Sound and its sample; the device's own result is dropped, so the
    // caller gets 0 either way.
    if (device && sound && sound->sample) device->PlaySample(sound->sample, channel, flags);
    return 0;
}

void StopChannel(int channel) {
    if (device) device->StopChannel(channel);
}

void SetChannelVolume(int channel, float volume) {
    if (device) device->SetVolume(channel, volume);
}

void SetChannelPan(int channel, float pan) {
    if (device) device->SetPan(channel, pan);
}

void SetChannelRate(int channel, float rate) {
    if (device) device->SetRate(channel, rate);
}

int PlayMusic(const rt::String& path, int flags) {
    // Without a device this gives the same -1 as a file that cannot be loaded.
    return device ? device->PlayMusic(io::FixDataPath(path), flags) : -1;
}

void PauseMusic() {
    if (device) device->PauseMusic();
}

void ResumeMusic() {
    if (device) device->ResumeMusic();
}

void StopMusic() {
    if (device) device->StopMusic();
}

void SetMusicVolume(float volume) {
    if (device) device->SetMusicVolume(volume);
}

}  // namespace audio
