// The game's ports over the program's real parts: the host's clock and window, the renderer,
// which replays the draw list with the image slots' pictures, and the audio device, which plays
// the effect slots' sounds and the music.
#pragma once

#include <array>
#include <memory>

#include "kit/Draw.h"
#include "kit/Ports.h"

namespace graphics {
class Image;
}
namespace audio {
class Sound;
}

namespace yorv {

// The host's clock, read once per update: every read during an update and the renders after it
// gets the value of the update's start, so the clock is one value per update, which is what a
// recorded run keeps of it.
class HostClock final : public Clock {
public:
    void Latch();
    int Millisecs() override { return now_; }

private:
    int now_ = 0;
};

class RendererSink final : public DrawSink {
public:
    void LoadImage(int slot, const rt::String& path, int frameWidth, int frameHeight, int frames) override;
    void FreeImage(int slot) override;
    void DrawFrame(const Frame& frame) override;
    // The picture in a slot, or null.
    const graphics::Image* Image(int slot) const;

private:
    void Replay(const DrawRecord& record, float scale) const;

    std::array<std::shared_ptr<graphics::Image>, kImageSlots> images_;  // YORV_Img
};

class AudioSink final : public SoundSink {
public:
    bool LoadEffect(int slot, const rt::String& path) override;
    void PlayEffect(int slot, int channel, float rate, float volume, float pan) override;
    void PlayMusic(const rt::String& path, int loop) override;
    void PauseMusic() override;
    void ResumeMusic() override;
    void StopMusic() override;
    void SetMusicVolume(float volume) override;

private:
    std::array<std::shared_ptr<audio::Sound>, 100> effects_;  // YORV_SFX
};

class HostWindow final : public WindowSink {
public:
    void SetFullscreen(bool on) override;
};

}  // namespace yorv
