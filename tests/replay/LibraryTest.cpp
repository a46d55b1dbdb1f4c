// Runs kept beside the state file: the best of each difficulty, the last five, damaged files.
#include "replay/Library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KeptRuns.h"
#include "io/Files.h"

namespace {

namespace fs = std::filesystem;
using keptruns::FileBytes;
using keptruns::RunBytes;
using testing_support::WriteFile;

// Points the state file into a fresh profile folder, then drives Keep, BestRun and LastRuns
// against real files. Keep stores a finished run's bytes in the runs folder beside the state file,
// replacing best-N when the score is higher and keeping the run among the last five as a run-
// file; it returns whether the run became best. BestRun and LastRuns read the folder back and pass
// over damaged entries with one line on standard error.
class LibraryTest : public keptruns::KeptRunsTest {};

// Counts newlines, which is one per logged line.
int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST_F(LibraryTest, RunsGoBesideTheChosenStateFile) {
    EXPECT_EQ(replay::ReplaysFolder(), Replays());
    std::vector<std::uint8_t> run = RunBytes(2, 700);
    // True because this is the first best for difficulty 2.
    EXPECT_TRUE(replay::Keep(run, 2, 700));
    EXPECT_EQ(replay::BestRun(2), Replays() / "best-2.orvreplay");
    EXPECT_EQ(FileBytes(Replays() / "best-2.orvreplay"), run);
    ASSERT_EQ(replay::LastRuns().size(), 1u);
    EXPECT_EQ(replay::LastRuns()[0].parent_path(), Replays());
    // The folder is created with every permission for the owner and none for anyone else.
    EXPECT_EQ(fs::status(Replays()).permissions() & fs::perms::all, fs::perms::owner_all);
}

// Records sharing a folder never share their runs; the default record's runs stay in "replays".
TEST_F(LibraryTest, EachRecordKeepsItsOwnRuns) {
    struct Record {
        const char* name;
        const char* folder;
        int score;
    };
    const Record records[] = {
        {".tavrenstate", "replays", 300},
        {"alice.state", "alice.state.replays", 200},
        {"bob", "bob.replays", 100},
    };
    // Each record keeps one run whose distinct score makes its bytes identify the owner.
    for (const Record& r : records) {
        io::SetStateFile((dir / "profile" / r.name).string());
        EXPECT_EQ(replay::ReplaysFolder(), dir / "profile" / r.folder) << r.name;
        EXPECT_TRUE(replay::Keep(RunBytes(1, r.score), 1, r.score)) << r.name;
    }
    // Reading back per record shows that no record sees another's run or more than one last run.
    for (const Record& r : records) {
        io::SetStateFile((dir / "profile" / r.name).string());
        ASSERT_TRUE(replay::BestRun(1)) << r.name;
        EXPECT_EQ(FileBytes(*replay::BestRun(1)), RunBytes(1, r.score)) << r.name;
        EXPECT_EQ(replay::LastRuns().size(), 1u) << r.name;
    }
}

// Links planted in the runs folder are replaced by the kept files; what they name stays as it was.
TEST_F(LibraryTest, KeptRunsAreNeverWrittenThroughALink) {
    fs::create_directories(Replays());
    WriteFile(dir / "victim", "precious");
    fs::create_symlink(dir / "victim", Replays() / "best-1.orvreplay");
    // One link names an existing file and one names a file that does not exist yet; Keep must
    // write through neither.
    fs::create_symlink(dir / "made-outside", Replays() / "run-000001.orvreplay");  // names nothing yet
    std::vector<std::uint8_t> run = RunBytes(1, 500);
    EXPECT_TRUE(replay::Keep(run, 1, 500));
    EXPECT_EQ(testing_support::ReadFile(dir / "victim"), "precious");
    EXPECT_FALSE(fs::exists(dir / "made-outside"));
    for (const char* name : {"best-1.orvreplay", "run-000001.orvreplay"}) {
        // symlink_status looks at the entry itself, so a regular file here means the link was
        // replaced.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Replays() / name))) << name;
        EXPECT_EQ(FileBytes(Replays() / name), run) << name;
    }
}

struct Finish {
    int difficulty, score;
    bool becomesBest;
};

TEST_F(LibraryTest, BestIsReplacedOnlyByAHigherScore) {
    const Finish finishes[] = {
        {1, 500, true},  {1, 300, false}, {1, 500, false},  // a tie keeps the older run
        {2, 100, true},  {1, 800, true},  {2, 90, false},
        {3, 0, false},   {3, -5, false},  // no score, no best
        {0, 900, false}, {4, 900, false},
    };
    // Indexed by difficulty; only rows that become best write here, and all of those have
    // difficulty 1 or 2.
    std::vector<std::uint8_t> best[4];
    for (const Finish& finish : finishes) {
        std::vector<std::uint8_t> run = RunBytes(finish.difficulty, finish.score);
        EXPECT_EQ(replay::Keep(run, finish.difficulty, finish.score), finish.becomesBest)
            << finish.difficulty << " " << finish.score;
        if (finish.becomesBest) best[finish.difficulty] = run;
    }
    EXPECT_EQ(FileBytes(*replay::BestRun(1)), best[1]);
    EXPECT_EQ(FileBytes(*replay::BestRun(2)), best[2]);
    // Difficulty 3 saw only scores 0 and −5, so it has no best.
    EXPECT_EQ(replay::BestRun(3), std::nullopt);
}

TEST_F(LibraryTest, LastFiveRunsAreKeptNewestFirst) {
    std::vector<std::vector<std::uint8_t>> runs;
    for (int i = 1; i <= 7; ++i) {
        // Difficulties cycle 2, 3, 1, …, and score i makes each run's bytes unique.
        runs.push_back(RunBytes(1 + i % 3, i));
        replay::Keep(runs.back(), 1 + i % 3, i);
    }
    std::vector<fs::path> last = replay::LastRuns();
    ASSERT_EQ(last.size(), 5u);
    // Newest first: last[0] is the seventh run, runs[6].
    for (int i = 0; i < 5; ++i) EXPECT_EQ(FileBytes(last[i]), runs[6 - i]) << i;
    int runFiles = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(Replays()))
        runFiles += entry.path().filename().string().starts_with("run-");
    // Older run files are deleted from the folder, not merely hidden.
    EXPECT_EQ(runFiles, 5);
}

TEST_F(LibraryTest, DamagedFilesArePassedOverWithOneLine) {
    fs::create_directories(Replays());
    std::vector<std::uint8_t> good = RunBytes(1, 400);
    std::string flipped(good.begin(), good.end());
    // One byte in the middle flipped, a copy cut to 20 bytes, a folder in a file's place and plain
    // text: four damaged entries.
    flipped[flipped.size() / 2] ^= 0x20;
    WriteFile(Replays() / "best-1.orvreplay", flipped);
    WriteFile(Replays() / "best-2.orvreplay", std::string(good.begin(), good.begin() + 20));
    fs::create_directory(Replays() / "best-3.orvreplay");
    WriteFile(Replays() / "run-000001.orvreplay", "not a replay");

    testing::internal::CaptureStderr();
    for (int look = 0; look < 2; ++look) {
        for (int difficulty = 1; difficulty <= 3; ++difficulty) EXPECT_EQ(replay::BestRun(difficulty), std::nullopt);
        EXPECT_TRUE(replay::LastRuns().empty());
    }
    EXPECT_EQ(Lines(testing::internal::GetCapturedStderr()), 4);  // once per file, however often looked at

    // A damaged best is beaten by any run; a folder in its place is left alone.
    std::vector<std::uint8_t> low = RunBytes(1, 10);
    // A damaged best counts as none, so a score of 10 wins.
    EXPECT_TRUE(replay::Keep(low, 1, 10));
    EXPECT_EQ(FileBytes(*replay::BestRun(1)), low);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(replay::Keep(RunBytes(3, 10), 3, 10));
    // The folder in best-3's place costs one line and a false result.
    EXPECT_EQ(Lines(testing::internal::GetCapturedStderr()), 1);
    EXPECT_TRUE(fs::is_directory(Replays() / "best-3.orvreplay"));
    // The two runs kept since count as last runs, including the difficulty-3 one that could not
    // become best.
    EXPECT_EQ(replay::LastRuns().size(), 2u);
}

}  // namespace
