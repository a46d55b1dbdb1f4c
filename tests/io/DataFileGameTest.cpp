// The real game with a data folder holding files it cannot use: each is named in one line and the
// game goes on without it, never waiting on a FIFO or ending over a picture of the wrong size.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GameRun.h"

namespace fs = std::filesystem;
using testing_support::GameRun;
using testing_support::RunGame;
using testing_support::TempDir;

TEST(DataFileGameTest, UnusableDataFilesAreNamedAndTheGameGoesOn) {
    TempDir dir;
    fs::create_directories(dir / "bin");
    fs::path game = dir / "bin/orvanel";
    fs::copy_file(testing_support::GameExecutable(), game);
    fs::copy(testing_support::GameExecutable().parent_path() / "data", dir / "bin/data", fs::copy_options::recursive);
    fs::path data = dir / "bin/data";

    struct Trap {
        fs::path file;
        std::string problem;
    };
    const std::vector<Trap> traps = {
        {data / "common/YORVLogo.png", "not a regular file"},  // a FIFO: opened, it would wait for a writer
        {data / "514/sfx/007.wav", "not a regular file"},
        // 252 x 252 where 16 frames of 64 x 64 are cut
        {data / "common/Buttons.png", "252 x 252 pixels, too small for 16 frames of 64 x 64"},
    };
    for (const Trap& trap : {traps[0], traps[1]}) {
        fs::remove(trap.file);
        ASSERT_EQ(mkfifo(trap.file.c_str(), 0600), 0);
    }
    fs::copy_file(data / "514/gfx.png", traps[2].file, fs::copy_options::overwrite_existing);

    GameRun run = RunGame({"--fixed-clock", "--frames", "90"}, dir.Path(), 60, nullptr, {game, {}, true});
    EXPECT_EQ(run.status, 0) << run.output;
    for (const Trap& trap : traps) {
        std::string line = "orvanel: cannot load " + trap.file.string() + ": " + trap.problem + "\n";
        size_t at = run.output.find(line);
        ASSERT_NE(at, std::string::npos) << line << run.output;
        EXPECT_EQ(run.output.find(line, at + 1), std::string::npos) << run.output;
    }
}
