// The online top-five tables held from the score server's last answer. The score exchange fills
// them; the menu's score board and the play display read them. Entry 20 * difficulty + rank.
#pragma once

#include <array>

#include "runtime/String.h"

namespace yorv {

extern int YORV_Levels;       // number of difficulty tables (rows 1..YORV_Levels)
extern int YORV_OnlineBoard;  // 1 while the tables hold a valid answer
extern std::array<int, 10000> YORV_OnScore;
extern std::array<rt::String, 10000> YORV_OnName;

}  // namespace yorv
