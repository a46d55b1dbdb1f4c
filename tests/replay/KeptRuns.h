// What the tests of the kept runs share: real replay files and a state file in a fresh folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "GameRun.h"
#include "io/Files.h"
#include "replay/ReplayFile.h"

namespace keptruns {

// A short run of a difficulty with a claimed score, as the recorder would write it.
inline std::vector<std::uint8_t> RunBytes(int difficulty, int score) {
    replay::Recording run;
    run.header.gameVersion = "1.0.0";
    run.header.difficulty = difficulty;
    run.header.idA = 20261213;
    run.header.idB = 235959123;
    run.header.name = "Tester";
    run.header.score = score;
    for (int update = 0; update < 120; ++update) {
        run.clocks.push_back(1000 + update * 16);
        run.renders.push_back(1);
        run.eventCounts.push_back(0);
    }
    run.hashes = {0x0123456789ABCDEFu};
    return replay::Encode(run);
}

inline std::vector<std::uint8_t> FileBytes(const std::filesystem::path& file) {
    std::string text = testing_support::ReadFile(file);
    return {text.begin(), text.end()};
}

// The state file in a folder of its own, as "--state" chooses it.
class KeptRunsTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(dir / "profile");
        io::SetStateFile((dir / "profile" / "game.state").string());
    }
    std::filesystem::path Replays() const { return dir / "profile" / "game.state.replays"; }

    testing_support::TempDir dir;
};

}  // namespace keptruns
