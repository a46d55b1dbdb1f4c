/*
 * Counts updates and renders and writes the default settings.
 */
#include "kit/State.h"

#include <cstdlib>

#include "kit/Ports.h"

namespace yorv {

void CountFrame(float& sinceStart, float& sinceSample, float& sampleTime, float& perSecond) {
    sinceStart += 1;
    sinceSample += 1;
    int now = Millisecs();
    // The absolute difference also starts a new sample when the clock has moved back by a second
    // or more, so the rate keeps updating.
    if (std::abs(now - static_cast<int>(sampleTime)) >= 1000) {
        perSecond = sinceSample;
        sinceSample = 0;
        sampleTime = static_cast<float>(now);
    }
}

void SetDefaults() {
    player.settings[kSetMusicVolume] = 7;
    player.settings[kSetEffectVolume] = 7;
    player.settings[kSetInvertLeftStick] = 1;
    player.settings[kSetInvertRightStick] = 1;
    player.settings[kSetOverscan] = 0;
    player.settings[kSetDebugMode] = 0;
}

}  // namespace yorv
