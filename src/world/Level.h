// Level generation: six rows of cells built from the difficulty and the level number alone, so
// the same level comes out every time it is played.
#pragma once

namespace yorv {

// Advances the hero's level counter and builds that level into the grid and the hero's record.
void BuildLevel();
// BuildLevel, then the level's music. Returns 0.
int GetLev();

}  // namespace yorv
