/*
 * Draws the backdrop from the clock alone, so every screen calling it shows the same drift.
 */
#include "kit/ScreenArt.h"

#include <cmath>

#include "kit/Draw.h"
#include "kit/Ports.h"

namespace yorv {

void DrawDriftingBackdrop() {
    float turn = static_cast<float>(Millisecs()) * 0.015625f;
    BGRot(turn, 1, 0.4f);
    // At 1/64 per millisecond, 640 ms gives turn 10 and offset 10.
    float offset = std::fmod(turn, 64.0f);
    if (offset < 0) offset += 64;
    SetCol(255, 255, 255);
    Alpha(0.2f);
    for (int i = -1; i <= 14; ++i)
        for (int j = 0; j <= 14; ++j) DrawImg(kOptionsSheet, 64.0f * i + offset, 64.0f * j - offset, 48);
    ResetDraw();
}

}  // namespace yorv
