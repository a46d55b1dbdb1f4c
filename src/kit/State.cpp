#include "kit/State.h"

#include <algorithm>
#include <cstdlib>

#include "audio/Audio.h"
#include "kit/Controls.h"
#include "kit/Draw.h"
#include "host/App.h"
#include "input/InputDevice.h"
#include "runtime/Error.h"

namespace yorv {

int YORV_GameNum = 0;
int YORV_Loader = 1;
int YORV_GameMode = 0;
int YORV_OptCred = 0;
int YORV_AllowName = 0, HasQuit = 0, YORV_AllowMouseControl = 1, YORV_MixControls = 1;
int YORV_DebugMode = 0;
int YORV_ScreenshotMode = 0;
int YORV_Fullscreen = 0;
int YORV_ForceSend = 0;
int YORV_CanSend = 1;
int YORV_EndofGame = 0, YORV_EndReason = 0, YORV_Paused = 0;
int YORV_GameType = 0;
int YORV_LastRank = 0, YORV_LastPlay = 0;
int YORV_MusicPlaying = 0;

std::array<int, 256> YORV_Set{};
std::array<int, 50> YORV_MenuPos{};
std::array<int, 50> kdis{}, mdis{};
std::array<float, 50> YORV_Data{};
std::array<int, 10000> YORV_Score{};
std::array<int, 10> Joy_Disable{};

void SetDefaults() {
    YORV_Set[kSetMusicVolume] = 7;
    YORV_Set[kSetEffectVolume] = 7;
    YORV_Set[kSetInvertLeftStick] = 1;
    YORV_Set[kSetInvertRightStick] = 1;
    YORV_Set[kSetOverscan] = 0;
    YORV_Set[kSetDebugMode] = 0;
}

namespace {

void CountUpdate() {
    YORV_Data[kUpdatesSinceStart] += 1;
    YORV_Data[kUpdatesSinceSample] += 1;
    int now = app::Millisecs();
    if (std::abs(now - static_cast<int>(YORV_Data[kUpdateSampleTime])) >= 1000) {
        YORV_Data[kUpdatesPerSecond] = YORV_Data[kUpdatesSinceSample];
        YORV_Data[kUpdatesSinceSample] = 0;
        YORV_Data[kUpdateSampleTime] = static_cast<float>(now);
    }
}

void HotKeys() {
    if (input::KeyHit(112)) {  // F1: diagnostics line
        YORV_DebugMode = 1 - YORV_DebugMode;
        YORV_Set[kSetDebugMode] = YORV_DebugMode;
    }
    if (input::KeyHit(113)) {  // F2: screenshot mode
        YORV_ScreenshotMode = 1 - YORV_ScreenshotMode;
        YORV_Set[kSetScreenshotMode] = YORV_ScreenshotMode;
    }
    if (input::KeyHit(122)) FullscreenFlip();      // F11
    if (input::KeyHit(115)) rt::voError(rt::String());  // F4: quit without saving
}

void Volumes() {
    YORV_Set[kSetMusicVolume] = std::clamp(YORV_Set[kSetMusicVolume], 0, 10);
    float music = static_cast<float>(YORV_Set[kSetMusicVolume]) * 0.0999f;
    YORV_Set[kSetEffectVolume] = std::clamp(YORV_Set[kSetEffectVolume], 0, 10);
    audio::SetMusicVolume(music);
}

}  // namespace

void UpdateWorld() {
    CountUpdate();
    if (YORV_GameMode != 10) {
        YORV_Paused = 0;
        YORV_MenuPos[40] = 1;
    }
    HotKeys();
    EaseClearColour();
    CapturePointer();
    DoControls();
    Volumes();
}

void FullscreenFlip() {
    YORV_Fullscreen = 1 - YORV_Fullscreen;
    if (YORV_Fullscreen == 1) {
        std::optional<app::DisplayMode> desktop = app::DesktopMode();
        app::SetDeviceWindow(desktop ? desktop->Width() : 640, desktop ? desktop->Height() : 480, 1);
    } else {
        app::SetDeviceWindow(640, 480, 6);
    }
}

}  // namespace yorv
