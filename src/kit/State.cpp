#include "kit/State.h"

namespace yorv {

void SetDefaults() {
    player.settings[kSetMusicVolume] = 7;
    player.settings[kSetEffectVolume] = 7;
    player.settings[kSetInvertLeftStick] = 1;
    player.settings[kSetInvertRightStick] = 1;
    player.settings[kSetOverscan] = 0;
    player.settings[kSetDebugMode] = 0;
}

}  // namespace yorv
