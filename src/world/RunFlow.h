// The flow of a run around the play step: starting a run, the play overlay with pausing, the
// animated end-of-run screen, and the return to the menu that enters the score.
#pragma once

namespace yorv {

class Screens;

// Starts a run on the chosen difficulty: clears the world, generates level 1, enters play.
int GotoGame();
// After every play step: the pause key and touch, the pause menu, the pause icon.
int InGame();
// One frame of the end-of-run screen while run.endofGame counts.
int GameOver();
// The plays counted at most: the largest setting a run's start state takes (and no overflow).
inline constexpr int kMostPlays = 1'000'000'000;
// The finished run's score enters the difficulty's tables and the play is counted (up to
// kMostPlays); back in the menu, the shell's screens save and submit.
void GotoMenu(Screens& screens);
// Enters score (and its second figure) into the tables of difficulty 1..3; returns the rank
// among the five best (0..4), or -1 when it did not beat the fifth.
int RecordScore(int difficulty, int score, int second);

// A run asked for from outside the menu (the command line); difficulty 1-3.
void RequestRun(int difficulty);
// In the menu: starts the requested run, if any. Returns true when it did.
bool StartRequestedRun();

}  // namespace yorv
