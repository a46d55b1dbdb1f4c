// Playing an uploaded run again, in a child process: the game's state is process-wide, and a
// hostile file must not take the server down with it. Each verification starts the verifier
// program (this server itself, in its hidden --verify-replay mode, unless a wrapper such as a
// sandbox is named), hands it the replay on standard input and reads its verdict from standard
// output. The child runs with a CPU-time and an address-space limit and a lower priority than the
// server's threads; the parent kills it when the wall-clock deadline passes (no verdict then: the
// run is tried again later) and counts the CPU it used.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "replay/Verify.h"

namespace scoreserver {

// The child's flag: the server program started with it as its first argument verifies one run.
inline constexpr std::string_view kVerifyFlag = "--verify-replay";

struct VerifierConfig {
    std::string program;   // "" for this server itself
    int cpuSeconds = 10;   // RLIMIT_CPU of the child
    int memoryMiB = 1024;  // RLIMIT_AS of the child
    int wallSeconds = 30;  // killed when it runs longer than this
};

struct VerifyOutcome {
    enum class Kind {
        Verdict,  // the child answered: see verdict
        Failed,   // the child crashed, ran out of CPU time or answered nonsense; reason says which
        NotRun,   // no verdict this time: the child could not be started, was still running at the
                  // wall-clock deadline (a loaded machine), or the server is stopping
    };
    Kind kind = Kind::NotRun;
    replay::Verdict verdict;  // Verdict only
    std::string reason;       // Failed and NotRun
    double cpuSeconds = 0;    // the child's user and system time
};

class Verifier {
public:
    explicit Verifier(VerifierConfig config);
    Verifier(const Verifier&) = delete;
    Verifier& operator=(const Verifier&) = delete;

    // Blocks until the child is done; safe from several threads at once.
    VerifyOutcome Run(std::span<const std::uint8_t> replay);
    // The children running now are killed within a moment; later runs are not started.
    void Cancel() { cancelled_ = true; }

private:
    VerifyOutcome Supervise(int pid, int input, int output, std::span<const std::uint8_t> replay);

    VerifierConfig config_;
    std::atomic<bool> cancelled_{false};
};

// The child's side, run by the hidden mode: reads a replay from standard input (at most the
// upload cap), verifies it and writes the verdict; returns the exit status.
int RunVerifyChild();

// The verdict as the child writes it, one "key value" line each, and read back by the parent;
// nullopt for anything that is not such a verdict.
std::string VerdictLines(const replay::Verdict& verdict);
std::optional<replay::Verdict> ParseVerdictLines(std::string_view text);

}  // namespace scoreserver
