// The flow of a run around the play step: starting a run, the play overlay with pausing, and the
// animated end-of-run screen.
#pragma once

namespace yorv {

// Starts a run on YORV_GameType: clears the world, generates level 1, enters play (mode 10).
int GotoGame();
// After every play step: the pause key and touch, the pause menu, the pause icon.
int InGame();
// One frame of the end-of-run screen while YORV_EndofGame counts.
int GameOver();

// A run asked for from outside the menu (the command line); difficulty 1-3.
void RequestRun(int difficulty);
// In the menu: starts the requested run, if any. Returns true when it did.
bool StartRequestedRun();

}  // namespace yorv
