/*
 * Plays sounds through OpenAL on 33 channels, each holding at most one source made on first use. A
 * channel keeps its sample's shared_ptr while it may be playing; a dropped sample's buffer goes on
 * the shared discard list, which FlushDiscarded empties once no source holds it. Ended sounds are
 * noticed only when ChannelState, PauseChannel or FlushDiscarded ask. When OpenAL runs out of
 * sources a stopped effect channel gives its source up, and the new owner reapplies its stored
 * gain, pitch and position.
 */
#include "audio/drvAudio.h"

#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

#include "audio/Decoders.h"
#include "io/Files.h"
#include "runtime/Error.h"
#include "sys/Platform.h"

namespace audio {

namespace {

// Any other combination gives 0, which callers read as no format.
ALenum Format(int bytesPerSample, int channels) {
    if (bytesPerSample == 1 && channels == 1) return AL_FORMAT_MONO8;
    if (bytesPerSample == 1 && channels == 2) return AL_FORMAT_STEREO8;
    if (bytesPerSample == 2 && channels == 1) return AL_FORMAT_MONO16;
    if (bytesPerSample == 2 && channels == 2) return AL_FORMAT_STEREO16;
    return 0;
}

constexpr unsigned int kMapWriteBit = 0x2;  // AL_MAP_WRITE_BIT_SOFT
constexpr int kDecodePiece = 4096;          // frames decoded at a time into a mapped buffer

// The extension functions are looked up by name at run time; a missing one comes back null.
template <typename Function>
Function Entry(const char* name) {
    return reinterpret_cast<Function>(alGetProcAddress(name));
}

}  // namespace

void drvAudio::ContextDestroyer::operator()(ALCcontext* context) const {
    // Clearing the current context first means the destroy never acts on a current context.
    if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
}

drvAudio::drvAudio() {
    live = OpenDevice();
    if (live) alDistanceModel(AL_NONE);  // positions only pan
    if (live && (alIsExtensionPresent("AL_SOFT_map_buffer") || alIsExtensionPresent("AL_SOFTX_map_buffer"))) {
        mapping_.storage = Entry<decltype(mapping_.storage)>("alBufferStorageSOFT");
        mapping_.map = Entry<decltype(mapping_.map)>("alMapBufferSOFT");
        mapping_.unmap = Entry<decltype(mapping_.unmap)>("alUnmapBufferSOFT");
        // The three entry points are kept only as a set, so mapping_.map alone tells whether
        // mapping can be used.
        if (!mapping_.storage || !mapping_.map || !mapping_.unmap) mapping_ = {};
    }
    // The music channel gets its source at once; TakeOverSource only takes from effect channels,
    // so this source stays with the music.
    AL_Source(kMusicChannel);
}

// The game's device lives for the whole run; closing one (as the tests do) frees what it made.
drvAudio::~drvAudio() {
    for (drvChannel& channel : channels) {
        if (channel.source == 0) continue;
        // Each source is stopped and its buffer detached before it is deleted, so the buffers
        // deleted below are no longer attached.
        alSourceStop(channel.source);
        alSourcei(channel.source, AL_BUFFER, 0);
        alDeleteSources(1, &channel.source);
        channel.sample.reset();
    }
    for (ALuint buffer : *discarded) alDeleteBuffers(1, &buffer);
}

bool drvAudio::OpenDevice() {
    {
        // OpenAL Soft and the ALSA library under it print each failed attempt, a dozen lines on a
        // machine without sound; the one line below says all a player needs. ALSOFT_LOGLEVEL
        // asks for the library's own account.
        std::optional<sys::SilencedStandardError> quiet;
        if (!std::getenv("ALSOFT_LOGLEVEL")) quiet.emplace();
        // The default device (a null name) is tried first, then the two named ones.
        for (const char* name : {static_cast<const char*>(nullptr), "Generic Hardware", "Generic Software"}) {
            alDevice.reset(alcOpenDevice(name));
            if (alDevice) break;
        }
    }
    // quiet is out of scope here, so standard error is back and this line is seen.
    if (!alDevice) {
        std::fputs("orvanel: no audio device; playing without sound\n", stderr);
        return false;
    }
    // The game sends nothing to effects: voices without effect sends take 0.8 MB less.
    static constexpr ALCint kAttributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
    // kAttributes is a list of name-value pairs ended by 0.
    alContext.reset(alcCreateContext(alDevice.get(), kAttributes));
    if (!alContext) {
        rt::voPrint("OpenAl error: alcCreateContext failed");
        return false;
    }
    if (!alcMakeContextCurrent(alContext.get())) {
        rt::voPrint("OpenAl error: alcMakeContextCurrent failed");
        return false;
    }
    return true;
}

void drvAudio::Suspend() {
    for (drvChannel& channel : channels) {
        if (channel.state != kPlaying) continue;
        // A channel marked playing whose sound has ended reads AL_STOPPED and is left alone.
        ALint state = AL_STOPPED;
        alGetSourcei(channel.source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) alSourcePause(channel.source);
    }
}

void drvAudio::Resume() {
    for (drvChannel& channel : channels) {
        if (channel.state != kPlaying) continue;
        ALint state = AL_STOPPED;
        alGetSourcei(channel.source, AL_SOURCE_STATE, &state);
        if (state == AL_PAUSED) alSourcePlay(channel.source);
    }
}

std::shared_ptr<drvSample> drvAudio::LoadSample(const rt::String& path) {
    FlushDiscarded();
    // The sample starts without a buffer; if loading fails it is destroyed with buffer 0 and puts
    // nothing on the discard list.
    auto sample = std::make_shared<drvSample>(0, discarded);
    if (!LoadSampleUnsafe(*sample, path)) return nullptr;
    return sample;
}

bool drvAudio::LoadSampleUnsafe(drvSample& sample, const rt::String& path) {
    // An ".ogg" that cannot be decoded in place falls through to the whole-file decode below.
    if (path.ToLower().EndsWith(".ogg") && DecodeInPlace(sample, path)) return true;
    std::optional<AudioData> data = LoadAudioData(path);
    if (!data) return false;
    // OpenAL plays 8- and 16-bit mono and stereo only; anything else would be a silent sample.
    ALenum format = Format(data->bytesPerSample, data->channels);
    if (format == 0) return false;
    size_t bytes = static_cast<size_t>(data->length) * data->channels * data->bytesPerSample;
    if (bytes > data->samples.size()) return false;
    // Any buffer the sample already had is queued for deletion before a new one replaces it.
    sample.Discard();
    alGenBuffers(1, &sample.buffer);
    alBufferData(sample.buffer, format, data->samples.data(), static_cast<ALsizei>(bytes), data->rate);
    return true;
}

bool drvAudio::DecodeInPlace(drvSample& sample, const rt::String& path) {
    if (!live || !mapping_.map) return false;
    io::FileHandle file = io::OpenFile(path, "rb");
    if (!file) return false;
    VorbisReader stream(file.get());
    if (!stream.Opened()) return false;
    const int channels = stream.Channels();
    const int length = stream.StatedLength();
    const ALenum format = Format(2, channels);
    const size_t bytes = static_cast<size_t>(length) * static_cast<size_t>(channels) * sizeof(short);
    if (format == 0 || length == 0 || bytes > static_cast<size_t>(std::numeric_limits<ALsizei>::max())) return false;

    // Clearing any earlier error lets the check after the storage call see only that call's
    // result.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    const auto size = static_cast<ALsizei>(bytes);
    mapping_.storage(buffer, format, nullptr, size, stream.Rate(), kMapWriteBit);
    // When storage fails nothing is mapped, decoded stays 0, and the length check below deletes
    // the buffer.
    void* mapped = alGetError() == AL_NO_ERROR ? mapping_.map(buffer, 0, size, kMapWriteBit) : nullptr;
    int decoded = 0;
    bool longer = false;
    if (mapped) {
        auto* samples = static_cast<short*>(mapped);
        while (decoded < length) {
            short* at = samples + static_cast<size_t>(decoded) * static_cast<size_t>(channels);
            // A stated length of 10000 frames is decoded in pieces of 4096, 4096 and 1808, each
            // written right after the last.
            int frames = stream.Read(at, std::min(kDecodePiece, length - decoded));
            if (frames <= 0) break;
            decoded += frames;
        }
        mapping_.unmap(buffer);
        // Format(2, channels) is non-zero only for 1 or 2 channels, so two shorts hold the one
        // probe frame.
        short beyond[2];
        // Decoding one frame past the stated length tells a stream longer than stated from one
        // that matches.
        longer = stream.Read(beyond, 1) > 0;
    }
    // A stream that is not the length it states is decoded whole the ordinary way instead.
    if (decoded != length || longer) {
        alDeleteBuffers(1, &buffer);
        return false;
    }
    sample.Discard();
    sample.buffer = buffer;
    return true;
}

int drvAudio::PlaySample(std::shared_ptr<drvSample> sample, int channel, int flags) {
    FlushDiscarded();
    if (!sample) return -1;
    ALuint source = AL_Source(channel);
    if (source == 0) return -1;
    // The source is stopped before its buffer is swapped, since OpenAL refuses a new buffer on a
    // playing source.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(sample->buffer));
    alSourcei(source, AL_LOOPING, flags != 0 ? AL_TRUE : AL_FALSE);
    alSourcePlay(source);
    drvChannel& target = channels[channel];
    // Holding the sample here keeps its buffer alive until the channel is released, even when the
    // caller drops its own pointer.
    target.sample = std::move(sample);
    target.flags = flags;
    target.state = kPlaying;
    return 0;
}

void drvAudio::StopChannel(int channel) {
    drvChannel& target = channels[channel];
    if (target.state == kStopped) return;
    alSourceStop(target.source);
    Release(target);
}

void drvAudio::PauseChannel(int channel) {
    drvChannel& target = channels[channel];
    if (target.state != kPlaying) return;
    // A sound that already ended is released instead, so the channel reads stopped rather than
    // paused.
    if (SourceStopped(target.source)) {
        Release(target);
        return;
    }
    alSourcePause(target.source);
    target.state = kPaused;
}

void drvAudio::ResumeChannel(int channel) {
    drvChannel& target = channels[channel];
    if (target.state != kPaused) return;
    alSourcePlay(target.source);
    target.state = kPlaying;
}

int drvAudio::ChannelState(int channel) {
    drvChannel& target = channels[channel];
    // The channel is released here once its sound has ended, and then reports kStopped.
    if (target.state == kPlaying && SourceStopped(target.source)) Release(target);
    return target.state;
}

void drvAudio::SetVolume(int channel, float volume) {
    // The gain is stored even while the channel has no source, so ApplySettings gives it to one
    // made later.
    channels[channel].gain = volume;
    alSourcef(AL_Source(channel), AL_GAIN, volume);
}

void drvAudio::SetPan(int channel, float pan) {
    std::array<float, 3>& position = channels[channel].position;
    // The angle is put on the unit circle in front of the listener along -z: 0 gives (0, 0, -1),
    // pi/2 gives (1, 0, 0).
    position = {std::sin(pan), 0.0f, -std::cos(pan)};
    alSource3f(AL_Source(channel), AL_POSITION, position[0], position[1], position[2]);
}

void drvAudio::SetRate(int channel, float rate) {
    channels[channel].pitch = rate;
    alSourcef(AL_Source(channel), AL_PITCH, rate);
}

int drvAudio::PlayMusic(const rt::String& path, int flags) {
    // Stopping first releases the old tune; if nothing else holds it, its buffer goes on the
    // discard list and LoadSample deletes it before the new one is decoded.
    StopMusic();
    std::shared_ptr<drvSample> sample = LoadSample(path);
    if (!sample) return -1;
    PlaySample(std::move(sample), kMusicChannel, flags);
    return 0;
}

ALuint drvAudio::AL_Source(int channel) {
    drvChannel& target = channels[channel];
    // Without a context no source is made and the channel stays at 0.
    if (target.source != 0 || !live) return target.source;
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR || source == 0) source = TakeOverSource();
    target.source = source;
    // A source taken over still carries its old channel's settings.
    if (source != 0) ApplySettings(target);
    return source;
}

ALuint drvAudio::TakeOverSource() {
    for (int i = 0; i < kEffectChannels; ++i) {
        drvChannel& donor = channels[i];
        // ChannelState first releases a donor whose sound has ended, so it counts as stopped; the
        // music channel is never a donor.
        if (donor.source == 0 || ChannelState(i) != kStopped) continue;
        ALuint source = donor.source;
        // The donor is given a fresh source the next time it is used.
        donor.source = 0;
        return source;
    }
    return 0;
}

void drvAudio::ApplySettings(const drvChannel& channel) {
    alSourcef(channel.source, AL_GAIN, channel.gain);
    alSourcef(channel.source, AL_PITCH, channel.pitch);
    alSource3f(channel.source, AL_POSITION, channel.position[0], channel.position[1], channel.position[2]);
}

bool drvAudio::SourceStopped(ALuint source) const {
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // AL_INITIAL counts as stopped too, so a source never played reads as stopped.
    return state != AL_PLAYING && state != AL_PAUSED;
}

// A stopped channel lets go of its sample and of the sample's buffer, so the buffer can be deleted
// once nothing else refers to the sample.
void drvAudio::Release(drvChannel& channel) {
    alSourcei(channel.source, AL_BUFFER, 0);
    channel.state = kStopped;
    channel.sample.reset();
}

void drvAudio::FlushDiscarded() {
    if (discarded->empty()) return;
    // Channels whose sounds have ended are released first, so their buffers are detached before
    // deletion is tried.
    for (drvChannel& channel : channels)
        if (channel.state != kStopped && SourceStopped(channel.source)) Release(channel);
    std::erase_if(*discarded, [](ALuint buffer) {
        alGetError();
        alDeleteBuffers(1, &buffer);
        return alGetError() == AL_NO_ERROR;  // a buffer still attached stays for the next attempt
    });
}

}  // namespace audio
