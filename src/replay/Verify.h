// Verifying a recorded run: the run is played again without a window, display or sound device,
// from the state it began in and with the input, clock and renders it recorded, and must reach
// every state hash and the score it claims. The game's state is process-wide, so one process
// verifies one run at a time (the score server runs each verification in a child process).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace replay {

enum class VerdictKind {
    Valid,       // reproduces to the end, every hash and the claimed score matched
    Invalid,     // read, but does not reproduce, or was tampered with
    Unreadable,  // not a replay, damaged, or beyond the limits
};

struct Verdict {
    VerdictKind kind = VerdictKind::Unreadable;
    bool otherVersion = false;  // made by another game version: read but not played again
    int difficulty = 0;
    int score = 0;         // the re-simulated score (the claimed one when not played again)
    int awards = 0;        // its second figure
    int updates = 0;
    std::int32_t idA = 0, idB = 0;  // the identity recorded in the run
    std::string name;
    std::string gameVersion;
    std::string reason;  // empty for a valid run; says what failed, where
};

// Reads and plays the run again. Exit status for a command line: 0 valid, 1 invalid, 2 unreadable.
Verdict Verify(std::span<const std::uint8_t> bytes);
int ExitStatusOf(const Verdict& verdict);
// {"valid": true|false, "difficulty": D, "score": S, "updates": N, "reason": "..."} on one line.
std::string VerdictJson(const Verdict& verdict);

}  // namespace replay
