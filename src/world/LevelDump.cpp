#include "world/LevelDump.h"

#include <charconv>
#include <cstdio>
#include <string>

#include "kit/Draw.h"
#include "kit/State.h"
#include "world/Level.h"
#include "world/World.h"

namespace yorv {

namespace {

void AppendNumber(std::string& out, float value) {
    char digits[32];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

void AppendGrid(std::string& out, const char* name, int slot, int width) {
    out += ",\"";
    out += name;
    out += "\":[";
    for (int r = 0; r < kLevelRows; ++r) {
        out += r == 0 ? "[" : ",[";
        for (int c = 0; c <= width; ++c) {
            if (c > 0) out += ',';
            AppendNumber(out, Cell(c, r, slot));
        }
        out += ']';
    }
    out += ']';
}

std::string ToJson(int difficulty, int level, int width) {
    std::string out = "{\"difficulty\":" + std::to_string(difficulty) + ",\"level\":" + std::to_string(level) +
                      ",\"width\":" + std::to_string(width) + ",\"shooter_speed\":";
    AppendNumber(out, Hero(kPlrShooterSpeed));
    out += ",\"pickups_minus_one\":";
    AppendNumber(out, Hero(kPlrPickups));
    AppendGrid(out, "terrain", kCellTerrain, width);
    AppendGrid(out, "item", kCellItem, width);
    AppendGrid(out, "timer", kCellTimer, width);
    AppendGrid(out, "speed", kCellSpeed, width);
    AppendGrid(out, "reachable", kCellReachable, width);
    out += '}';
    return out;
}

// One character per cell: the item when there is one, else the terrain.
char MapChar(int c, int r) {
    float item = Cell(c, r, kCellItem);
    if (item == kPickup) return 'o';
    if (item == kTrap) return '^';
    if (item == kShooterLeft) return '<';
    if (item == kShooterRight) return '>';
    float terrain = Cell(c, r, kCellTerrain);
    if (terrain == kSolid) return '#';
    if (terrain == kClimbable) return 'H';
    return '.';
}

void PrintMap(int difficulty, int level, int width) {
    std::printf("difficulty %i, level %i, width %i, shooter speed %g, pickups %i\n", difficulty, level, width,
                static_cast<double>(Hero(kPlrShooterSpeed)), static_cast<int>(Hero(kPlrPickups)) + 1);
    std::printf("# solid  H climbable  . empty  o pickup  ^ trap  < > shooter firing left, right\n");
    for (int r = 0; r < kLevelRows; ++r) {
        std::string line;
        for (int c = 0; c <= width; ++c) line += MapChar(c, r);
        std::printf("%s\n", line.c_str());
    }
}

// Builds the level into the world's tables; returns its width.
int Generate(int difficulty, int level) {
    ResetGrid();
    ResetPlrs();
    run.gameType = difficulty;
    view.jscrw = 800;
    Hero(kPlrLevel) = static_cast<float>(level - 1);
    BuildLevel();
    return static_cast<int>(Hero(kPlrWidth));
}

}  // namespace

std::string LevelJson(int difficulty, int level) { return ToJson(difficulty, level, Generate(difficulty, level)); }

int DumpLevel(int difficulty, int level, bool asText) {
    if (asText)
        PrintMap(difficulty, level, Generate(difficulty, level));
    else
        std::printf("%s\n", LevelJson(difficulty, level).c_str());
    std::fflush(stdout);
    return 0;
}

}  // namespace yorv
