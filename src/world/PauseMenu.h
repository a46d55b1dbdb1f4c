// The pause menu: the icon column (quit the run, resume, options) and the paddle toy beside it,
// shown by the play overlay while a run is paused.
#pragma once

#include <array>

namespace yorv {

// The paddle toy beside the icons. Written by the pause menu; the run flow starts it afresh
// whenever the run is not paused. The icon column's position and highlight are menu slots.
struct PauseMenuState {
    // paused: 0 paddle angle, 1-2 ball position, 3-4 ball velocity, 5 bounce speed, 6 contact
    // cooldown, 7 paddle spin, 8 hits since the serve, 9 best hits; trail point k (1..899) at
    // 5k + 10 (angle on the circle), 5k + 11 (drift rate), 5k + 12 (hue offset).
    std::array<float, 5200> paused{};
};
inline PauseMenuState pauseMenu;

// Draws the pause menu for one update and handles its input. Returns 0.
int Pause_Menu();

}  // namespace yorv
