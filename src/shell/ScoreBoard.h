// The main menu's score board: the five best local scores of the difficulty highlighted on the
// difficulty page with a star chart of the five most recent ones, and the online top five beside
// it while an answer from the score server is held.
#pragma once

namespace yorv {

// (x, y) is the centre of the local board, (onlineX, onlineY) that of the online one. Returns 0.
int Draw_Scoreboard(float x, float y, float onlineX, float onlineY);

}  // namespace yorv
