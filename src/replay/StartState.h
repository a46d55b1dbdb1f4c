// The state a recorded run began from: everything outside the run's own state that the updates
// read — the input device as the update before left it, the controls carried between updates,
// the switches and settings, the virtual screen and camera, the image frame table, and the score
// tables the run shows. Captured by the recorder as the run starts, applied by a replay.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "input/InputDevice.h"

namespace replay {

// The input device's lasting state: what is held, where the pointers are, the joysticks.
struct HeldInput {
    std::array<bool, input::kKeyCount> keyDown{};
    float mouseX = 0, mouseY = 0;
    std::array<float, 32> touchX{}, touchY{};
    std::array<input::JoyState, input::kJoystickPorts> joysticks{};

    static HeldInput Of(const input::InputDevice& device);
    void ApplyTo(input::InputDevice& device) const;
};

// The game's state now, with the device's state held from before this update's input.
std::vector<std::uint8_t> CaptureStart(const HeldInput& held, int difficulty);
// Puts the game's state as captured; false with the reason when the bytes are damaged or out of
// range. The run's own state is left to the run's start, which clears it.
bool ApplyStart(std::span<const std::uint8_t> bytes, int difficulty, input::InputDevice& device, std::string& error);

// A hash of the run's state: the world's tables, the random generator and the camera.
std::uint64_t RunStateHash();

}  // namespace replay
