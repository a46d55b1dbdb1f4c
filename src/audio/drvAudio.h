// The sound device: 32 effect channels and one music channel on OpenAL, each channel with one
// lazily made source. Without an OpenAL device every operation is a silent no-op.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <array>
#include <memory>

#include "audio/drvSample.h"
#include "runtime/String.h"

namespace audio {

class drvAudio {
public:
    static constexpr int kEffectChannels = 32;
    static constexpr int kMusicChannel = 32;
    static constexpr int kChannels = 33;

    // Channel states.
    static constexpr int kStopped = 0;
    static constexpr int kPlaying = 1;
    static constexpr int kPaused = 2;

    drvAudio();
    ~drvAudio();
    drvAudio(const drvAudio&) = delete;
    drvAudio& operator=(const drvAudio&) = delete;

    // Pauses every playing channel while the game is suspended; Resume plays them on. Channels
    // the game paused itself stay paused.
    void Suspend();
    void Resume();

    // Decodes a ".wav" or ".ogg" file into a new sample; null when nothing could be decoded.
    std::shared_ptr<drvSample> LoadSample(const rt::String& path);
    bool LoadSampleUnsafe(drvSample& sample, const rt::String& path);

    // Starts the sample on the channel, cutting off what it played; flags != 0 loops.
    // 0, or -1 when no source could be had for the channel.
    int PlaySample(std::shared_ptr<drvSample> sample, int channel, int flags);
    void StopChannel(int channel);
    void PauseChannel(int channel);
    void ResumeChannel(int channel);
    // kStopped, kPlaying or kPaused; a sound that has ended is noticed here.
    int ChannelState(int channel);
    // Volume, pan and rate belong to the channel and stay in force for its later sounds.
    void SetVolume(int channel, float volume);
    // pan is an angle in radians: 0 centre, negative left, positive right.
    void SetPan(int channel, float pan);
    void SetRate(int channel, float rate);

    // Decodes the whole file and plays it on the music channel; -1 when it cannot be loaded.
    int PlayMusic(const rt::String& path, int flags);
    void StopMusic() { StopChannel(kMusicChannel); }
    void PauseMusic() { PauseChannel(kMusicChannel); }
    void ResumeMusic() { ResumeChannel(kMusicChannel); }
    int MusicState() { return ChannelState(kMusicChannel); }
    void SetMusicVolume(float volume) { SetVolume(kMusicChannel, volume); }

    // The channel's OpenAL source, 0 while it has none.
    ALuint Source(int channel) const { return channels[channel].source; }

private:
    struct DeviceCloser {
        void operator()(ALCdevice* device) const { alcCloseDevice(device); }
    };
    struct ContextDestroyer {
        void operator()(ALCcontext* context) const;
    };

    struct drvChannel {
        ALuint source = 0;
        std::shared_ptr<drvSample> sample;  // kept alive while the channel may be playing it
        int flags = 0;
        int state = kStopped;
        // The channel's own settings, given to whichever source it gets.
        float gain = 1, pitch = 1;
        std::array<float, 3> position{0, 0, 0};
    };

    // OpenAL Soft's buffer mapping (AL_SOFT_map_buffer, provisional in 1.19): a buffer written in
    // place, so that a long tune is not held twice while it is handed over.
    struct BufferMapping {
        void(AL_APIENTRY* storage)(ALuint, ALenum, const ALvoid*, ALsizei, ALsizei, unsigned int) = nullptr;
        void*(AL_APIENTRY* map)(ALuint, ALsizei, ALsizei, unsigned int) = nullptr;
        void(AL_APIENTRY* unmap)(ALuint) = nullptr;
    };

    bool OpenDevice();
    // Decodes an Ogg Vorbis file straight into a new buffer for the sample when the device maps
    // buffers and the stream decodes to the length it states; false leaves the sample as it was.
    bool DecodeInPlace(drvSample& sample, const rt::String& path);
    ALuint AL_Source(int channel);
    ALuint TakeOverSource();
    void ApplySettings(const drvChannel& channel);
    bool SourceStopped(ALuint source) const;
    void Release(drvChannel& channel);
    void FlushDiscarded();

    std::unique_ptr<ALCdevice, DeviceCloser> alDevice;
    std::unique_ptr<ALCcontext, ContextDestroyer> alContext;
    bool live = false;  // a context is current
    BufferMapping mapping_;  // all null when the device has none
    std::array<drvChannel, kChannels> channels;
    std::shared_ptr<DiscardList> discarded = std::make_shared<DiscardList>();
};

}  // namespace audio
