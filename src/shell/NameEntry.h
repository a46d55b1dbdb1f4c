// The name entry screen: the player's 13-cell name edited with the game controls and touches,
// stepping each cell's character through a fixed cycle.
#pragma once

#include "runtime/String.h"

namespace yorv {

// Stored character values are the character code - 32.
inline constexpr int kNameCells = 13;

// The next character value stepping forwards (up) and backwards (down).
int NextNameChar(int value);
int PreviousNameChar(int value);

// One update of the screen (overlay 3). Returns 0.
int EnterName();
// The player's name as exactly 13 characters; the untouched placeholder reads "Enter Name".
rt::String MyName();

}  // namespace yorv
