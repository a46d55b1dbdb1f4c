// The keyed scrambler applied to score submissions: a 64-entry table derived from a keyword and
// the game number, and a running-sum substitution over printable ASCII.
#pragma once

#include <array>

#include "save/ScrambleTable.h"
#include "runtime/String.h"

namespace yorv {

extern rt::String YORV_Keyword;
extern std::array<int, 64> YORV_Scramble;

void SetKeyword(const rt::String& keyword);
void SetGameNumber(int number);
void Rescramble();
// Same length as text; every output character lies in 32..123.
rt::String Scramble(const rt::String& text);

}  // namespace yorv
