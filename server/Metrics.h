// Counters for /metrics in the Prometheus text format: answers by status, how long answers took,
// players per difficulty, database errors, connections open and refused, and verifications by
// verdict, waiting, running and the CPU they used. Every counter may be touched from any thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "Submission.h"

namespace scoreserver {

class Metrics {
public:
    // AddressShare: an upload past its address's share of the body memory or verification queue.
    enum class Refusal { PerAddress, Capacity, Descriptors, Busy, VerifyBusy, Uploads, AddressShare };
    // How an uploaded replay came out: Failed when the verifier crashed or ran out of time.
    enum class Verification { Valid, Invalid, OtherVersion, Unreadable, Failed };

    // One answer with its status, seconds from the complete request head to the answer.
    void Answered(int status, double seconds);
    void DatabaseError() { databaseErrors_.fetch_add(1, std::memory_order_relaxed); }
    void Opened() { open_.fetch_add(1, std::memory_order_relaxed); }
    void Closed() { open_.fetch_sub(1, std::memory_order_relaxed); }
    void Refused(Refusal why) { refused_[static_cast<size_t>(why)].fetch_add(1, std::memory_order_relaxed); }
    void Players(const std::array<int, kDifficulties>& players);
    void VerificationQueued(int change) { verifyWaiting_.fetch_add(change, std::memory_order_relaxed); }
    void VerificationStarted() {
        verifyWaiting_.fetch_sub(1, std::memory_order_relaxed);
        verifyRunning_.fetch_add(1, std::memory_order_relaxed);
    }
    void VerificationEnded() { verifyRunning_.fetch_sub(1, std::memory_order_relaxed); }
    void Verified(Verification verdict, double cpuSeconds);

    std::string Text() const;

    static constexpr std::array<double, 11> kBuckets = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                        0.1,   0.25,   0.5,   1,    2.5};
    static constexpr std::array<int, 13> kStatuses = {200, 400, 404, 405, 408, 411, 413, 429, 431, 500, 503, 505, 0};

private:
    using Counter = std::atomic<std::uint64_t>;
    std::array<Counter, kStatuses.size()> answers_{};  // the last counts every other status
    std::array<Counter, kBuckets.size() + 1> durations_{};  // the last: slower than every bucket
    Counter microsecondsTotal_{0};
    Counter databaseErrors_{0};
    std::atomic<std::int64_t> open_{0};
    std::array<Counter, 7> refused_{};
    std::array<std::atomic<int>, kDifficulties> players_{};
    std::array<Counter, 5> verifications_{};
    Counter verifyCpuMicros_{0};
    std::atomic<std::int64_t> verifyWaiting_{0};
    std::atomic<std::int64_t> verifyRunning_{0};
};

}  // namespace scoreserver
