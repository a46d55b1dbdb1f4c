// The keyed scrambler applied to score submissions: a 64-entry table derived from a keyword and
// the game number, and a running-sum substitution over printable ASCII.
#pragma once

#include <array>

#include "runtime/String.h"
#include "save/ScrambleTable.h"

namespace yorv {

// The keyword and the table derived from it and the game number. Written by the setters below.
struct ScramblerState {
    rt::String keyword{"orvanel"};  // YORV_Keyword; replaced by the real keyword before anything is scrambled
    std::array<int, 64> table{};    // YORV_Scramble
};
inline ScramblerState scrambler;

void SetKeyword(const rt::String& keyword);
void SetGameNumber(int number);
void Rescramble();
// Same length as text; every output character lies in 32..123.
rt::String Scramble(const rt::String& text);

}  // namespace yorv
