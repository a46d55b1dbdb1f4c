// A real ten-minute run recorded in the benchmark's own process, as the shell records runs:
// Easy, the hero swinging his sword every 40 updates and stepping each way every ten seconds,
// then quitting from the pause menu. The player's identity is 20240701 123456789.
#pragma once

#include <cstdint>
#include <vector>

namespace bench_support {

struct TenMinuteRun {
    std::vector<std::uint8_t> file;   // the replay file; empty when the run did not end
    long allocationsDuringPlay = -1;  // allocations of the ten minutes of play, when counted
};

// allocations, when given, counts the process's allocations so far.
TenMinuteRun RecordTenMinuteRun(long (*allocations)() = nullptr);

}  // namespace bench_support
