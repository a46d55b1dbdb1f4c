// The leaderboard page at "/": one self-contained HTML file (its style and script inline, no
// fonts or scripts from elsewhere) that shows the three tables with every row's rank, pages
// through them, finds a player's ranks by identity, and polls the JSON interface every two
// seconds so new submissions appear without a reload.
#pragma once

#include "ScoreService.h"

namespace scoreserver {

Reply LeaderboardPage();

}  // namespace scoreserver
