#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "GameRun.h"

namespace {

// Normal, level 1: the hero walks right, hops onto the ladder of column 6, walks left onto the
// trap of column 5 and waits to be struck; three more times after each stun. The fourth hit ends
// the run, the end-of-run screen hands over to the menu at its frame 90, and the menu's return
// writes the state file.
std::string FourHitsScript() {
    std::string script = "80 key-down 39\n89 key-up 39\n92 key-down 38\n94 key-up 38\n"
                         "120 key-down 37\n128 key-up 37\n";
    for (int t : {300, 600, 900}) {
        auto line = [&](int offset, const char* what) { script += std::to_string(t + offset) + " " + what + "\n"; };
        line(0, "key-down 68");  // D, the second cluster
        line(9, "key-up 68");
        line(12, "key-down 87");  // W
        line(14, "key-up 87");
        line(40, "key-down 100");  // keypad 4, the third cluster
        line(49, "key-up 100");
    }
    return script;
}

}  // namespace

TEST(RunTest, FourthHitEndsTheRunAndTheScoreIsRecorded) {
    testing_support::TempDir dir;
    testing_support::WriteFile(dir / "run.txt", FourHitsScript());
    std::vector<std::string> args{"--fixed-clock", "--start", "2", "--script", (dir / "run.txt").string(), "--frames"};

    args.push_back("1100");  // three hits taken, the fourth not yet over
    testing_support::GameRun early = testing_support::RunGame(args, dir.Path(), 120);
    ASSERT_EQ(early.status, 0) << early.output;
    EXPECT_FALSE(std::filesystem::exists(dir / ".tavrenstate"));

    args.back() = "1200";
    testing_support::GameRun ended = testing_support::RunGame(args, dir.Path(), 120);
    ASSERT_EQ(ended.status, 0) << ended.output;
    EXPECT_TRUE(std::filesystem::exists(dir / ".tavrenstate"));
}
