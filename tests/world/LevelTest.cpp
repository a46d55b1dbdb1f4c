/*
 * Checks the level generator through the game's shared state. Generate resets the player records,
 * sets difficulty and screen width, and builds a level; the grid is then read through Cell, either
 * as item counts (CountItems) or as a flat vector (Snapshot). Parameterised cases check rules
 * every level must keep. Other tests check that a build does not depend on earlier random draws,
 * that the game binary's --dump-level output matches the in-process grid, that bad arguments exit
 * with status 2, and the seed chosen per difficulty. The tests share global state, so each one
 * builds or resets before it reads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameRun.h"
#include "kit/Draw.h"
#include "kit/Random.h"
#include "kit/State.h"
#include "world/Level.h"
#include "world/World.h"

using namespace yorv;

namespace {

struct Counts {
    int pickups = 0, traps = 0, shooters = 0;
};

// Builds level `level` of `difficulty` as a run reaching it would.
int Generate(int difficulty, int level) {
    ResetPlrs();
    run.gameType = difficulty;
    view.jscrw = 800;
    // BuildLevel leaves kPlrLevel one higher than it found it, so level 5 is stored as 4 here and
    // read back as 5, as HoldsForEveryGeneratedLevel checks.
    Hero(kPlrLevel) = static_cast<float>(level - 1);
    BuildLevel();
    return static_cast<int>(Hero(kPlrWidth));
}

Counts CountItems(int width) {
    Counts counts;
    // Columns run from 0 to width inclusive: a width of 36 scans 37 columns.
    for (int c = 0; c <= width; ++c) {
        for (int r = 0; r < kLevelRows; ++r) {
            float item = Cell(c, r, kCellItem);
            counts.pickups += item == kPickup;
            counts.traps += item == kTrap;
            counts.shooters += item == kShooterLeft || item == kShooterRight;
        }
    }
    return counts;
}

std::vector<float> Snapshot(int width) {
    std::vector<float> cells;
    // Row by row, then column, with five slots per cell, so two snapshots compare equal only if
    // every slot of every cell matches.
    for (int r = 0; r < kLevelRows; ++r)
        for (int c = 0; c <= width; ++c)
            for (int slot : {kCellTerrain, kCellItem, kCellTimer, kCellSpeed, kCellReachable})
                cells.push_back(Cell(c, r, slot));
    return cells;
}

// The numbers of grid `key` in a --dump-level JSON line, row by row.
std::vector<float> GridFromJson(const std::string& json, const std::string& key) {
    std::vector<float> numbers;
    // A missing key yields an empty vector, which then fails any comparison with a real grid.
    size_t at = json.find("\"" + key + "\":[[");
    if (at == std::string::npos) return numbers;
    size_t end = json.find("]]", at);
    std::string body = json.substr(at + key.size() + 4, end - at - key.size() - 4);
    // Brackets and commas become spaces, so stof reads whitespace-separated numbers: "[0,1],[2"
    // becomes " 0 1   2", giving {0, 1, 2}.
    for (char& ch : body)
        if (ch == '[' || ch == ']' || ch == ',') ch = ' ';
    size_t pos = 0;
    while (pos < body.size()) {
        size_t used = 0;
        try {
            // stof throws once only spaces remain, which ends the loop.
            numbers.push_back(std::stof(body.substr(pos), &used));
        } catch (...) {
            break;
        }
        pos += used;
    }
    return numbers;
}

// Expected width and shooter speed, and upper bounds on the numbers of shooters and traps.
struct LevelCase {
    int difficulty, level;
    int width;
    float shooterSpeed;
    int maxShooters, maxTraps;
};

class LevelInvariantTest : public testing::TestWithParam<LevelCase> {};

}  // namespace

TEST_P(LevelInvariantTest, HoldsForEveryGeneratedLevel) {
    const LevelCase& lc = GetParam();
    int w = Generate(lc.difficulty, lc.level);
    ASSERT_EQ(w, lc.width);
    EXPECT_FLOAT_EQ(Hero(kPlrShooterSpeed), lc.shooterSpeed);
    EXPECT_EQ(Hero(kPlrLevel), lc.level);
    EXPECT_EQ(Hero(kPlrY), 256);
    EXPECT_EQ(Hero(kPlrX), 336);

    // The two leftmost columns are solid in every row.
    for (int r = 0; r < kLevelRows; ++r) {
        EXPECT_EQ(Cell(0, r, kCellTerrain), kSolid);
        EXPECT_EQ(Cell(1, r, kCellTerrain), kSolid);
    }
    for (int c = 0; c <= w; ++c) {
        EXPECT_EQ(Cell(c, kBottomRow, kCellTerrain), kSolid) << c;
        EXPECT_EQ(Cell(c, kBottomRow, kCellReachable), 1) << c;
        for (int r = 0; r < kBottomRow; ++r) {
            // Each climbable cell must stand on a solid cell, with no climbable cell in either of
            // the two columns to its left.
            if (Cell(c, r, kCellTerrain) != kClimbable) continue;
            EXPECT_EQ(Cell(c, r + 1, kCellTerrain), kSolid) << "climbable on solid at " << c << "," << r;
            EXPECT_NE(Cell(c - 1, r, kCellTerrain), kClimbable) << c << "," << r;
            EXPECT_NE(Cell(c - 2, r, kCellTerrain), kClimbable) << c << "," << r;
        }
        for (int r = 0; r < kLevelRows; ++r) {
            float item = Cell(c, r, kCellItem);
            if (item != kNoItem) {
                EXPECT_EQ(Cell(c, r, kCellReachable), 1) << "item off the reachable cells";
            }
            if (item == kTrap) {
                // Trap timers lie in [0, 64) and trap speeds in [0.5, 1).
                EXPECT_GE(Cell(c, r, kCellTimer), 0);
                EXPECT_LT(Cell(c, r, kCellTimer), 64);
                EXPECT_GE(Cell(c, r, kCellSpeed), 0.5f);
                EXPECT_LT(Cell(c, r, kCellSpeed), 1.0f);
            }
            if (item == kShooterLeft || item == kShooterRight) {
                // A shooter sits between solid cells on both sides.
                EXPECT_EQ(Cell(c - 1, r, kCellTerrain), kSolid);
                EXPECT_EQ(Cell(c + 1, r, kCellTerrain), kSolid);
                EXPECT_LT(Cell(c, r, kCellTimer), 120);
            }
        }
    }
    Counts counts = CountItems(w);
    EXPECT_GE(counts.shooters, 0);
    EXPECT_LE(counts.shooters, lc.maxShooters);
    // Every level has at least one trap but may have no shooters.
    EXPECT_GE(counts.traps, 1);
    EXPECT_LE(counts.traps, lc.maxTraps);
    EXPECT_LE(counts.pickups, 10);
    // kPlrPickups holds one less than the number of pickups on the grid.
    EXPECT_EQ(Hero(kPlrPickups), counts.pickups - 1);
}

// The expected widths fit 32 + 4 × level capped at 64, and the expected speeds fit (level + 9) /
// 25, / 20 and / 13 for difficulties 1, 2 and 3, and / 20 for 0. For example, difficulty 3 level
// 21 gives 30/13. From level 22 on, the shooter and trap bounds stay at 65 and 97.
INSTANTIATE_TEST_SUITE_P(
    Levels, LevelInvariantTest,
    testing::Values(LevelCase{1, 1, 36, 0.4f, 2, 2}, LevelCase{2, 1, 36, 0.5f, 3, 4},
                    LevelCase{3, 1, 36, 10.0f / 13, 4, 5}, LevelCase{0, 1, 36, 0.5f, 1, 1},
                    LevelCase{2, 2, 40, 11.0f / 20, 5, 7}, LevelCase{0, 9, 64, 0.9f, 1, 1},
                    LevelCase{3, 21, 64, 30.0f / 13, 64, 95}, LevelCase{3, 22, 64, 31.0f / 13, 65, 97},
                    LevelCase{2, 33, 64, 2.1f, 65, 97}, LevelCase{1, 65, 64, 74.0f / 25, 65, 97},
                    LevelCase{3, 200, 64, 209.0f / 13, 65, 97}));

TEST(LevelTest, SameLevelWhateverCameBefore) {
    int w = Generate(2, 5);
    std::vector<float> first = Snapshot(w);
    // Reseeding from the clock and drawing 1000 numbers must not change the level, so the build
    // has to seed the generator itself.
    SeedRnd(kClockSeed);
    for (int i = 0; i < 1000; ++i) Rnd();
    Generate(3, 7);  // a wider, different level in between
    Generate(2, 5);
    EXPECT_EQ(Snapshot(w), first);
}

// Both snapshots use level 5's width, so any change within those columns counts as a difference.
TEST(LevelTest, LevelsDifferByDifficultyAndNumber) {
    int w = Generate(2, 5);
    std::vector<float> normal = Snapshot(w);
    Generate(3, 5);
    EXPECT_NE(Snapshot(w), normal);
    Generate(2, 6);
    EXPECT_NE(Snapshot(w), normal);
}

TEST(LevelDumpTest, PrintsTheLevelTheGameGenerates) {
    testing_support::TempDir dir;
    // Runs the game binary in a temporary directory; the JSON line is taken from the last '{' in
    // its output.
    testing_support::GameRun run = testing_support::RunGame({"--dump-level", "3", "4"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.output;
    std::string last = run.output.substr(run.output.rfind('{'));
    // rfind with position 0 is a starts-with check.
    EXPECT_EQ(last.rfind("{\"difficulty\":3,\"level\":4,\"width\":48,\"shooter_speed\":", 0), 0u) << last;

    // Builds the same level in process and compares each of the five grids with the dumped one.
    int w = Generate(3, 4);
    for (auto [key, slot] : {std::pair{"terrain", kCellTerrain}, {"item", kCellItem}, {"timer", kCellTimer},
                             {"speed", kCellSpeed}, {"reachable", kCellReachable}}) {
        std::vector<float> expected;
        for (int r = 0; r < kLevelRows; ++r)
            for (int c = 0; c <= w; ++c) expected.push_back(Cell(c, r, slot));
        EXPECT_EQ(GridFromJson(last, key), expected) << key;
    }
}

TEST(LevelDumpTest, TextMapAndBadArguments) {
    testing_support::TempDir dir;
    testing_support::GameRun text = testing_support::RunGame({"--dump-level", "1", "1", "--text"}, dir.Path());
    EXPECT_EQ(text.status, 0);
    EXPECT_NE(text.output.find("#####################################\n"), std::string::npos) << text.output;

    // Difficulty 4, level 0, a missing level, --text without --dump-level, --start 0 and a
    // non-numeric --start must each exit with status 2 and print the program-name prefix.
    for (std::vector<std::string> args : {std::vector<std::string>{"--dump-level", "4", "1"},
                                          {"--dump-level", "2", "0"},
                                          {"--dump-level", "2"},
                                          {"--text"},
                                          {"--start", "0"},
                                          {"--start", "hard"}}) {
        testing_support::GameRun bad = testing_support::RunGame(args, dir.Path());
        EXPECT_EQ(bad.status, 2) << args[0];
        EXPECT_NE(bad.output.find("orvanel: "), std::string::npos) << bad.output;
    }
}

TEST(LevelSeedTest, LevelSeedsComeFromDifficultyAndLevel) {
    // The expected seeds step by 12345 per difficulty: 12348, 24693, 37038.
    for (auto [type, seed] : {std::pair{1, 12348}, {2, 24693}, {3, 37038}}) {
        ResetPlrs();
        run.gameType = type;
        BuildLevel();
        EXPECT_EQ(rng.lastSeed, seed) << "difficulty " << type;
    }
}
