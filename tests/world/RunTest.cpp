/*
 * Starts the game as a separate process with a fixed clock and a hit script, first stopping after
 * 1100 frames and then after 1200. The state file in the temporary directory must appear only in
 * the longer run, once the fourth hit has ended the run and the score has been recorded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "GameRun.h"
#include "RunScripts.h"

TEST(RunTest, FourthHitEndsTheRunAndTheScoreIsRecorded) {
    testing_support::TempDir dir;
    testing_support::WriteFile(dir / "run.txt", testing_support::FourHitsScript());
    std::vector<std::string> args{"--fixed-clock", "--start", "2", "--script", (dir / "run.txt").string(), "--frames"};

    args.push_back("1100");  // three hits taken, the fourth not yet over
    testing_support::GameRun early = testing_support::RunGame(args, dir.Path(), 120);
    ASSERT_EQ(early.status, 0) << early.output;
    EXPECT_FALSE(std::filesystem::exists(dir / ".tavrenstate"));

    // The same arguments with 100 more frames, so the fourth hit can finish.
    args.back() = "1200";
    testing_support::GameRun ended = testing_support::RunGame(args, dir.Path(), 120);
    ASSERT_EQ(ended.status, 0) << ended.output;
    EXPECT_TRUE(std::filesystem::exists(dir / ".tavrenstate"));
}
