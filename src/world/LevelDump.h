// Prints a generated level for designers and tests, without opening a window.
#pragma once

#include <string>

namespace yorv {

// Generates level `level` (1 or more) of difficulty `difficulty` (0-3) exactly as a run reaching
// it would and returns it as one JSON object.
std::string LevelJson(int difficulty, int level);

// Generates level `level` (1 or more) of difficulty `difficulty` (0-3) exactly as a run reaching
// it would, and prints it: a readable map when asText, else one JSON line. Returns the exit status.
int DumpLevel(int difficulty, int level, bool asText);

}  // namespace yorv
