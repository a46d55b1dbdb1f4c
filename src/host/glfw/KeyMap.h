// GLFW's key numbers and joystick layouts in the game's key codes and sticks.
#pragma once

#include "input/InputDevice.h"

struct GLFWgamepadstate;

namespace host {

// GLFW key number -> game key code; 0 when the key means nothing to the game.
int TransKey(int glfwKey);
// Maps one joystick's raw axes and buttons onto the game's six axes and 32 buttons.
void MapJoystick(const float* axes, int axisCount, const unsigned char* buttons, int buttonCount,
                 input::JoyState& state);
// Maps a pad in GLFW's standard layout onto the same: south swings and chooses, west or north
// hops, east goes back, Start and Back pause, the D-pad moves, the sticks and triggers as they are.
void MapGamepad(const GLFWgamepadstate& pad, input::JoyState& state);

}  // namespace host
