// The name entry screen: the player's 13-cell name, typed on the keyboard or edited with the game
// controls and touches, stepping each cell's character through a fixed cycle.
#pragma once

#include "runtime/String.h"

namespace yorv {

// The next character value stepping forwards (up) and backwards (down).
int NextNameChar(int value);
int PreviousNameChar(int value);

// One update of the screen (the name-entry overlay). Returns 0.
int EnterName();

}  // namespace yorv
