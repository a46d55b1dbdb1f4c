// The score display during play: the lives, the score counting up to its true value, and the
// next online and local scores to beat.
#pragma once

namespace yorv {

// Draws the display for one update; showLives 1 draws the life icons. a2 is not read; a3-a6 ask
// for extra player columns, which this game does not use. Returns 0.
int ShowScores(int showLives, int a2, int a3, int a4, int a5, int a6);

}  // namespace yorv
