// GLFW's key numbers and joystick layouts in the game's key codes and sticks.
#pragma once

#include "input/InputDevice.h"

namespace host {

// GLFW key number -> game key code; 0 when the key means nothing to the game.
int TransKey(int glfwKey);
// Maps one joystick's raw axes and buttons onto the game's six axes and 32 buttons.
void MapJoystick(const float* axes, int axisCount, const unsigned char* buttons, int buttonCount,
                 input::JoyState& state);

}  // namespace host
