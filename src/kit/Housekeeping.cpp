/*
 * Runs the housekeeping that starts each update in a fixed order: count the update, reset the
 * pause highlight outside play, answer the hot keys, ease the clear colour, capture the pointer,
 * read the controls, then apply the volumes. Each hot-key switch in flow flips between 0 and 1 and
 * is copied into the player's saved settings, so it persists with the profile.
 */
#include "kit/Housekeeping.h"

#include <algorithm>

#include "kit/Controls.h"
#include "kit/Draw.h"
#include "kit/Ports.h"
#include "kit/State.h"
#include "runtime/Error.h"

namespace yorv {

namespace {

constexpr int kF1 = 112, kF2 = 113, kF4 = 115, kF11 = 122;

void HotKeys() {
    const input::InputDevice& keys = Input();
    if (keys.KeyHit(kF1)) {
        flow.debugMode = 1 - flow.debugMode;
        player.settings[kSetDebugMode] = flow.debugMode;
    }
    if (keys.KeyHit(kF2)) {
        flow.screenshotMode = 1 - flow.screenshotMode;
        player.settings[kSetScreenshotMode] = flow.screenshotMode;
    }
    if (keys.KeyHit(kF11)) FullscreenFlip();
    if (keys.KeyHit(kF4)) rt::voError(rt::String());  // quit without saving
}

void Volumes() {
    // The clamp writes back, so an out-of-range saved volume is corrected in the profile itself;
    // volume 10 gives 10 * 0.0999 = 0.999 for the sink.
    player.settings[kSetMusicVolume] = std::clamp(player.settings[kSetMusicVolume], 0, 10);
    float music = static_cast<float>(player.settings[kSetMusicVolume]) * 0.0999f;
    player.settings[kSetEffectVolume] = std::clamp(player.settings[kSetEffectVolume], 0, 10);
    Speakers().SetMusicVolume(music);
}

}  // namespace

void UpdateWorld() {
    CountFrame(stats.updatesSinceStart, stats.updatesSinceSample, stats.updateSampleTime, stats.updatesPerSecond);
    if (flow.mode != GameMode::Playing) flow.menuPos[kPauseHighlight] = 1;
    HotKeys();
    EaseClearColour();
    CapturePointer();
    DoControls();
    Volumes();
}

void FullscreenFlip() {
    flow.fullscreen = 1 - flow.fullscreen;
    Window().SetFullscreen(flow.fullscreen == 1);
}

}  // namespace yorv
