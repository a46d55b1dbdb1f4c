/*
 * Defines the score tables: three difficulties, empty, marked not valid.
 */
#include "save/OnlineScores.h"

namespace yorv {

int YORV_Levels = 3;
int YORV_OnlineBoard = 0;
std::array<int, 10000> YORV_OnScore{};
std::array<rt::String, 10000> YORV_OnName{};

}  // namespace yorv
