// The "OnlineScores" answer the game reads: "{"-separated, per difficulty a block of 22 fields
// (the difficulty, then per rank name, score, companion count and date, then the number of
// players ranked there), with empty fields for ranks nobody holds.
#pragma once

#include <string>

#include "ScoreStore.h"

namespace scoreserver {

std::string AnswerText(const OnlineTables& tables);

// A name as the answer carries it: trailing spaces dropped and "{", which would shift every
// later field, shown as a space like the other characters a submission cannot carry.
std::string AnswerName(const std::string& name);

}  // namespace scoreserver
