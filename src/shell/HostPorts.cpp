/*
 * Implements the game's clock, draw, sound and window ports over the host application, graphics
 * and audio libraries. The clock holds the value Latch last read; images and effects sit in slots
 * the game loads and frees, and DrawFrame replays a frame's records against them in order.
 */
#include "shell/HostPorts.h"

#include <cmath>
#include <optional>

#include "audio/Audio.h"
#include "host/App.h"
#include "render/Graphics.h"

namespace yorv {

void HostClock::Latch() { now_ = app::Millisecs(); }

void RendererSink::LoadImage(int slot, const rt::String& path, int frameWidth, int frameHeight, int frames) {
    // Any picture already in the slot is released by the assignment; a null result leaves the slot
    // empty, which Replay skips.
    images_[static_cast<size_t>(slot)] =
        graphics::LoadImage(path, frameWidth, frameHeight, frames, graphics::Image::CenterHandle);
}

void RendererSink::FreeImage(int slot) { images_[static_cast<size_t>(slot)].reset(); }

const graphics::Image* RendererSink::Image(int slot) const {
    // Slots outside 0 .. kImageSlots - 1 read as null.
    return slot >= 0 && slot < kImageSlots ? images_[static_cast<size_t>(slot)].get() : nullptr;
}

// A rectangle reaching past every window edge in the clear colour, then the records in a virtual
// screen that overscan shrinks and centres.
void RendererSink::DrawFrame(const Frame& frame) {
    graphics::SetColor(frame.clearRed, frame.clearGreen, frame.clearBlue);
    graphics::SetAlpha(frame.clearAlpha);
    graphics::DrawRect(-128, -128, static_cast<float>(frame.width + 256), static_cast<float>(frame.height + 256));
    // The virtual screen shrinks with overscan and is shifted right by 10 × overscan and down by
    // the same amount times height over width, 0.75 of it for 640 × 480; a zero width gives no
    // vertical shift instead of a division by zero.
    float k = (1 - 2 * frame.overscan / 101) * frame.scale;
    graphics::SetMatrix(k, 0, 0, k, 0, 0);
    graphics::Transform(1, 0, 0, 1, 10 * frame.overscan,
                        frame.width > 0 ? 10 * frame.overscan * static_cast<float>(frame.height) /
                                              static_cast<float>(frame.width)
                                        : 0);
    // Blend mode 0 is set once for all the records.
    graphics::SetBlend(0);
    for (const DrawRecord& record : frame.records) Replay(record, frame.scale);
}

void RendererSink::Replay(const DrawRecord& r, float scale) const {
    // Alpha and colour are set for every record kind, so no record inherits the previous one's.
    graphics::SetAlpha(r.alpha);
    graphics::SetColor(r.red, r.green, r.blue);
    // Kind, slot and frame arrive as floats and are truncated or floored to pick the case, picture
    // and frame; an empty slot draws nothing, and an unknown kind only sets colour and alpha.
    switch (static_cast<int>(r.kind)) {
    case kKindImage:
        if (const graphics::Image* image = images_[static_cast<size_t>(std::floor(r.slot))].get())
            graphics::DrawImage(*image, r.x, r.y, r.rotation, r.sizeX, r.sizeY, static_cast<int>(std::floor(r.frame)));
        break;
    case kKindRect: graphics::DrawRect(r.x, r.y, r.width, r.height); break;
    case kKindTriangle: {
        const float points[] = {r.x, r.y, r.x2, r.y2, r.x3, r.y3};
        graphics::DrawPoly(points);
        break;
    }
    case kKindLine: graphics::DrawLine(r.x, r.y, r.x2, r.y2); break;
    // A skew record sets the matrix from the frame scale and its own skew factors, with no
    // translation.
    case kKindSkew: graphics::SetMatrix(scale, r.skewY, r.skewX, scale, 0, 0); break;
    default: break;
    }
}

bool AudioSink::LoadEffect(int slot, const rt::String& path) {
    std::shared_ptr<audio::Sound>& effect = effects_[static_cast<size_t>(slot)];
    effect = audio::LoadSound(path);
    // False when the library returns no sound; the slot then holds null.
    return effect != nullptr;
}

void AudioSink::PlayEffect(int slot, int channel, float rate, float volume, float pan) {
    // Stopping first makes the new effect start alone on the channel.
    audio::StopChannel(channel);
    // The channel keeps its settings across sounds, so they are set before the sound starts:
    // set afterwards, its first moments would play with the previous effect's rate and volume.
    audio::SetChannelRate(channel, rate);
    audio::SetChannelVolume(channel, volume);
    audio::SetChannelPan(channel, pan);
    audio::PlaySound(effects_[static_cast<size_t>(slot)], channel, 0);
}

void AudioSink::PlayMusic(const rt::String& path, int loop) { audio::PlayMusic(path, loop); }
void AudioSink::PauseMusic() { audio::PauseMusic(); }
void AudioSink::ResumeMusic() { audio::ResumeMusic(); }
void AudioSink::StopMusic() { audio::StopMusic(); }
void AudioSink::SetMusicVolume(float volume) { audio::SetMusicVolume(volume); }

void HostWindow::SetFullscreen(bool on) {
    if (on) {
        std::optional<app::DisplayMode> desktop = app::DesktopMode();
        // Full screen takes the desktop's size, or 640 × 480 when the desktop mode is unknown.
        app::SetDeviceWindow(desktop ? desktop->Width() : 640, desktop ? desktop->Height() : 480, 1);
    } else {
        app::SetDeviceWindow(640, 480, 6);
    }
}

}  // namespace yorv
