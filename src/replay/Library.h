// The runs kept on disk, in a folder of the state file's own beside it: the best run of each
// difficulty and the last few runs played. Files are replaced atomically and read with a size cap;
// a damaged one is passed over with one line on standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace replay {

inline constexpr std::size_t kLastRunsKept = 5;

// The runs folder of the state file chosen in io: "replays" beside a record of the default name
// (.tavrenstate), "FILE.replays" beside any other record FILE, so records sharing a folder never
// share their runs.
std::filesystem::path ReplaysFolder();
// Where the best run of a difficulty is kept, whether or not there is one.
std::filesystem::path BestRunFile(int difficulty);

// Keeps a finished run among the last runs, the oldest beyond kLastRunsKept dropped, and as the
// best of its difficulty (1 to 3) when its score is above 0 and beats the kept best's. Returns
// whether it became the best. A few small file writes: meant for the end of a run.
bool Keep(std::span<const std::uint8_t> bytes, int difficulty, int score);

// The best run of a difficulty, when one is kept and reads as a replay.
std::optional<std::filesystem::path> BestRun(int difficulty);
// The last runs kept that read as replays, the newest first.
std::vector<std::filesystem::path> LastRuns();

}  // namespace replay
