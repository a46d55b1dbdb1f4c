// Writing and reading the full save record: its 10,534 fields are built on one string stack and
// joined once, and read back with one split.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "save/SaveRecord.h"
#include "save/Scrambler.h"
#include "kit/State.h"

namespace {

using namespace yorv;

// Full tables: every entry a different number of several digits, negatives among them.
void FillTables() {
    SetGameNumber(514);
    for (int i = 0; i < 256; ++i) player.settings[i] = i * 7 - 300;
    for (int i = 0; i < 16; ++i) player.name[i] = i * 5;
    player.idA = 20261212;
    player.idB = 123456789;
    for (int i = 0; i < 10000; ++i) player.scores[i] = (i % 2 ? -1 : 1) * i * 977;
}

// Save and Load go through the state file in the current directory: run them in a scratch one.
class ScratchFolder {
public:
    ScratchFolder() : previous_(std::filesystem::current_path()) {
        path_ = std::filesystem::temp_directory_path() / "orvanel-save-bench";
        std::filesystem::create_directories(path_);
        std::filesystem::current_path(path_);
    }
    ~ScratchFolder() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(path_);
    }

private:
    std::filesystem::path previous_, path_;
};

void BM_BuildRecord(benchmark::State& state) {
    FillTables();
    for (auto _ : state) benchmark::DoNotOptimize(BuildRecord());
}
BENCHMARK(BM_BuildRecord)->Unit(benchmark::kMicrosecond);

void BM_InstallRecord(benchmark::State& state) {
    FillTables();
    rt::String record = BuildRecord();
    for (auto _ : state) InstallRecord(record);
}
BENCHMARK(BM_InstallRecord)->Unit(benchmark::kMicrosecond);

void BM_Save(benchmark::State& state) {
    ScratchFolder folder;
    FillTables();
    for (auto _ : state) Save();
}
BENCHMARK(BM_Save)->Unit(benchmark::kMicrosecond);

void BM_Load(benchmark::State& state) {
    ScratchFolder folder;
    FillTables();
    Save();
    for (auto _ : state) Load();
}
BENCHMARK(BM_Load)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
