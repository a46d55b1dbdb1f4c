// What every update does before the screens run: count it, answer the hot keys (F1 diagnostics
// line, F2 screenshot mode, F11 full screen, F4 quit), ease the clear colour, read the pointer and
// the controls, and apply the music volume.
#pragma once

namespace yorv {

void UpdateWorld();
// Full screen at the desktop size, or back to a 640 x 480 window.
void FullscreenFlip();

}  // namespace yorv
