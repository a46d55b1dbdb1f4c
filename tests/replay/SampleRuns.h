// Recorded runs shaped like the recorder's, for the replay file's tests and benchmarks.
#pragma once

#include <cstdint>
#include <random>

#include "input/InputDevice.h"
#include "replay/Recording.h"

namespace replay {

// Ten minutes of play: the clock advancing 16 and 17 ms in turn, one render per update, an arrow
// key pressed or let go every 15 to 25 updates, a start state of 4 KiB whose first KiB does not
// compress, and a state hash every ten seconds.
inline Recording TenMinuteRun() {
    constexpr int kUpdates = 10 * 60 * 60;
    Recording run;
    run.header = {.gameVersion = "1.0.0", .difficulty = 2, .idA = 20261213, .idB = 123456789, .name = "Ada",
                  .clockSeed = 987654, .score = 31250, .awards = 7, .endReason = 1};
    std::mt19937_64 random(16);
    run.start.resize(4096);
    for (std::size_t i = 0; i < run.start.size(); ++i)
        run.start[i] = static_cast<std::uint8_t>(i < 1024 ? random() : i % 7 == 0 ? i / 7 : 0);
    std::int32_t clock = run.header.clockSeed;
    bool down = false;
    int key = 37;
    int untilChange = 20;
    for (int u = 1; u <= kUpdates; ++u) {
        clock += u % 2 ? 16 : 17;
        run.clocks.push_back(clock);
        run.renders.push_back(1);
        std::uint16_t events = 0;
        if (--untilChange == 0) {
            if (!down) key = 37 + static_cast<int>(random() % 4);
            run.events.push_back({InputKind::Key, down ? input::event::KeyUp : input::event::KeyDown, key});
            events = 1;
            down = !down;
            untilChange = 15 + static_cast<int>(random() % 11);
        }
        run.eventCounts.push_back(events);
        if (u % kHashInterval == 0) run.hashes.push_back(random());
    }
    run.sizes.push_back({0, 1280, 720});
    return run;
}

}  // namespace replay
