/*
 * Turns the atomic counters that the Metrics methods bump from any thread into the Prometheus text
 * page. Answered files each answer twice, once by status and once by duration bucket, and Text
 * sums the duration slots in order to write the cumulative le buckets, so the histogram's count
 * equals the answers counted. Each counter is loaded on its own with no lock, so one page may mix
 * counts taken at slightly different moments.
 */
#include "Metrics.h"

#include <algorithm>
#include <cstdio>

namespace scoreserver {

namespace {

// %g writes at most six significant digits in the shorter of fixed or exponent form, so bucket
// bounds print as 0.001 or 2.5 rather than 0.001000; 32 bytes hold any double written this way.
std::string Seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Writes the HELP and TYPE lines that must open a metric family; Text calls it before each
// family's samples.
void Family(std::string& out, const char* name, const char* type, const char* help) {
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

}  // namespace

void Metrics::Answered(int status, double seconds) {
    // Searches every status but the final 0, so a status missing from the list lands on the last
    // slot, the one Text labels other: 302 is not found and gives slot 12, while 404 gives slot 2.
    size_t slot = static_cast<size_t>(std::find(kStatuses.begin(), kStatuses.end() - 1, status) - kStatuses.begin());
    answers_[slot].fetch_add(1, std::memory_order_relaxed);
    // lower_bound picks the first bound not below the time, so a bound counts answers equal to it,
    // as le means: 0.003 s goes to the 0.005 slot (index 2), exactly 0.01 s to index 3, and
    // anything above 2.5 s to index 11, the slot past every bound.
    size_t bucket = static_cast<size_t>(std::lower_bound(kBuckets.begin(), kBuckets.end(), seconds) - kBuckets.begin());
    durations_[bucket].fetch_add(1, std::memory_order_relaxed);
    // The sum is kept in whole microseconds so one atomic integer holds it; a negative time adds
    // nothing here, though it still counts in the first bucket.
    microsecondsTotal_.fetch_add(static_cast<std::uint64_t>(std::max(seconds, 0.0) * 1e6), std::memory_order_relaxed);
}

void Metrics::Verified(Verification verdict, double cpuSeconds) {
    verifications_[static_cast<size_t>(verdict)].fetch_add(1, std::memory_order_relaxed);
    // CPU time is likewise summed in whole microseconds, clamped at zero.
    verifyCpuMicros_.fetch_add(static_cast<std::uint64_t>(std::max(cpuSeconds, 0.0) * 1e6), std::memory_order_relaxed);
}

void Metrics::Players(const std::array<int, kDifficulties>& players) {
    // Overwrites each difficulty's count, since it is a gauge and not added to.
    for (size_t d = 0; d < players.size(); ++d) players_[d].store(players[d], std::memory_order_relaxed);
}

std::string Metrics::Text() const {
    std::string out;
    Family(out, "orvanel_answers_total", "counter", "Answers sent, by HTTP status.");
    for (size_t i = 0; i < kStatuses.size(); ++i) {
        // The 0 entry stands for every unlisted status.
        std::string status = kStatuses[i] ? std::to_string(kStatuses[i]) : "other";
        out += "orvanel_answers_total{status=\"" + status + "\"} " + std::to_string(answers_[i].load()) + "\n";
    }
    Family(out, "orvanel_answer_seconds", "histogram", "Time from a complete request head to its answer.");
    // Prometheus buckets are cumulative, each le line counting the answers at or below its bound,
    // so the slots are summed in order: slots holding 3, 5 and 2 for the first three bounds print
    // 3, 8 and 10.
    std::uint64_t cumulative = 0;
    for (size_t i = 0; i < kBuckets.size(); ++i) {
        cumulative += durations_[i].load();
        out +=
            "orvanel_answer_seconds_bucket{le=\"" + Seconds(kBuckets[i]) + "\"} " + std::to_string(cumulative) + "\n";
    }
    // Adds the slot past every bound, so +Inf and _count both equal every answer counted.
    cumulative += durations_.back().load();
    out += "orvanel_answer_seconds_bucket{le=\"+Inf\"} " + std::to_string(cumulative) + "\n";
    out += "orvanel_answer_seconds_sum " + Seconds(static_cast<double>(microsecondsTotal_.load()) / 1e6) + "\n";
    out += "orvanel_answer_seconds_count " + std::to_string(cumulative) + "\n";
    Family(out, "orvanel_players", "gauge", "Players holding a score, by difficulty, as of the latest answer.");
    // Labels difficulties from 1 while the array is indexed from 0.
    for (size_t d = 0; d < players_.size(); ++d)
        out += "orvanel_players{difficulty=\"" + std::to_string(d + 1) + "\"} " + std::to_string(players_[d].load()) +
               "\n";
    Family(out, "orvanel_database_errors_total", "counter", "Database operations that failed.");
    out += "orvanel_database_errors_total " + std::to_string(databaseErrors_.load()) + "\n";
    Family(out, "orvanel_connections_open", "gauge", "Client connections open now.");
    out += "orvanel_connections_open " + std::to_string(open_.load()) + "\n";
    Family(out, "orvanel_connections_refused_total", "counter",
           "Connections answered 503 at once: too many from one address, the server full, out of "
           "descriptors, the database or verification queue full, too many uploads at once, or one "
           "address past its share of uploads.");
    // These labels follow the order of Metrics::Refusal, which indexes refused_; a new refusal
    // needs its label here in the same place.
    const char* reasons[] = {"per_address", "capacity", "descriptors", "busy", "verification_busy", "uploads",
                             "address_share"};
    for (size_t i = 0; i < refused_.size(); ++i)
        out += std::string("orvanel_connections_refused_total{reason=\"") + reasons[i] + "\"} " +
               std::to_string(refused_[i].load()) + "\n";
    Family(out, "orvanel_verifications_total", "counter",
           "Uploaded replays by verdict; failed: the verifier crashed or ran out of time.");
    // Likewise in the order of Metrics::Verification, which indexes verifications_.
    const char* verdicts[] = {"valid", "invalid", "other_version", "unreadable", "failed"};
    for (size_t i = 0; i < verifications_.size(); ++i)
        out += std::string("orvanel_verifications_total{verdict=\"") + verdicts[i] + "\"} " +
               std::to_string(verifications_[i].load()) + "\n";
    Family(out, "orvanel_verification_cpu_seconds_total", "counter", "CPU time the verifications used.");
    out += "orvanel_verification_cpu_seconds_total " +
           Seconds(static_cast<double>(verifyCpuMicros_.load()) / 1e6) + "\n";
    Family(out, "orvanel_verifications_waiting", "gauge", "Uploaded replays waiting for a verifier.");
    out += "orvanel_verifications_waiting " + std::to_string(verifyWaiting_.load()) + "\n";
    Family(out, "orvanel_verifications_running", "gauge", "Replays being verified now.");
    out += "orvanel_verifications_running " + std::to_string(verifyRunning_.load()) + "\n";
    return out;
}

}  // namespace scoreserver
