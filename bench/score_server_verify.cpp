// The score server verifying uploaded runs: a real ten-minute run is recorded in this process
// (Easy, the hero swinging his sword and stepping about, then quitting from the pause menu) and
// uploaded to the real server under a new identity each time by several clients at once, while a
// player keeps submitting scores. For 1 verifier and for one per core, prints the uploads verified
// a second, their latency (upload sent to verdict read), the CPU each verification used (from
// /metrics), the player's submission latency beside the same without uploads, and the latency of
// the same files sent again, which the server answers from their stored verdicts.
// Usage: score_server_verify [UPLOADS_PER_CLIENT]   (the server is the one built beside it)
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../tests/server/GameSubmission.h"
#include "../tests/server/ServerProcess.h"
#include "TenMinuteRun.h"
#include "replay/ReplayFile.h"

using namespace servertest;
using Clock = std::chrono::steady_clock;

namespace {

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Spread {
    double p50 = 0, p99 = 0;
};

Spread SpreadOf(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    auto at = [&](double share) {
        return values[std::min(values.size() - 1, static_cast<size_t>(share * values.size()))];
    };
    return {at(0.5), at(0.99)};
}

std::string Upload(int port, const std::string& run) {
    return Exchange(port, "POST /api/replays HTTP/1.0\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                              std::to_string(run.size()) + "\r\n\r\n" + run);
}

// The player's submissions until stop; their latencies in milliseconds.
std::vector<double> Submissions(int port, const std::atomic<bool>& stop, int most) {
    std::vector<double> millis;
    for (int i = 0; i < most && !stop; ++i) {
        std::string request =
            GameRequest(GameScore("2024070100000" + std::to_string(1000 + i), "Player       ", 100 + i));
        auto sent = Clock::now();
        if (StatusOf(Exchange(port, request)) == 200) millis.push_back(Millis(Clock::now() - sent));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return millis;
}

// The run under as many identities as there are uploads: the server answers bytes it has filed
// before from their verdict, so each upload must be a file of its own to be played again (all but
// the first are then filed as copies, after the same verification).
std::vector<std::string> DistinctFiles(const std::vector<std::uint8_t>& file, int count) {
    replay::Decoded decoded = replay::Decode(file);
    std::vector<std::string> files;
    if (!decoded.recording) return files;
    for (int i = 0; i < count; ++i) {
        decoded.recording->header.idB = 123000000 + i;
        std::vector<std::uint8_t> bytes = replay::Encode(*decoded.recording);
        files.emplace_back(bytes.begin(), bytes.end());
    }
    return files;
}

void Measure(const std::string& folder, const std::vector<std::uint8_t>& file, int verifiers, int uploadsPerClient) {
    std::string name = folder + "/v" + std::to_string(verifiers);
    ServerProcess server(name + ".sqlite", name + ".log",
                         {"--verifiers", std::to_string(verifiers), "--verify-queue", "64"});
    if (server.Port() == 0) return;
    int port = server.Port();
    std::atomic<bool> stop = false;
    Spread alone = SpreadOf(Submissions(port, stop, 100));

    int clients = 2 * verifiers;
    std::vector<std::string> runs = DistinctFiles(file, clients * uploadsPerClient);
    if (runs.empty()) return;
    std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
    std::atomic<int> valid = 0, other = 0;
    std::vector<double> during;
    std::thread player([&] { during = Submissions(port, stop, 100000); });
    auto start = Clock::now();
    std::vector<std::thread> uploaders;
    for (int c = 0; c < clients; ++c)
        uploaders.emplace_back([&, c] {
            for (int u = 0; u < uploadsPerClient; ++u) {
                auto sent = Clock::now();
                std::string response = Upload(port, runs[static_cast<size_t>(c * uploadsPerClient + u)]);
                latencies[static_cast<size_t>(c)].push_back(Millis(Clock::now() - sent));
                (StatusOf(response) == 200 && BodyOf(response).starts_with("{\"valid\":true") ? valid : other)++;
            }
        });
    for (std::thread& t : uploaders) t.join();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    stop = true;
    player.join();
    std::vector<double> all;
    for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    Spread upload = SpreadOf(all);
    Spread with = SpreadOf(during);
    double cpu = Metric(port, "orvanel_verification_cpu_seconds_total");
    double verified = Metric(port, "orvanel_verifications_total{verdict=\"valid\"}");
    // The same files again: answered from their stored verdicts, nothing played.
    std::vector<double> again;
    for (const std::string& run : runs) {
        auto sent = Clock::now();
        if (StatusOf(Upload(port, run)) == 200) again.push_back(Millis(Clock::now() - sent));
    }
    Spread repeated = SpreadOf(again);
    std::printf(
        "%d verifier(s), %d clients: %d valid, %d other; %.2f uploads/s; upload latency p50 %.0f ms, p99 "
        "%.0f ms; CPU per verification %.0f ms\n  submissions: alone p50 %.2f ms, p99 %.2f ms; during "
        "uploads p50 %.2f ms, p99 %.2f ms (%zu)\n  the same files again, answered from their verdicts: "
        "p50 %.2f ms, p99 %.2f ms (%zu)\n",
        verifiers, clients, valid.load(), other.load(), static_cast<double>(all.size()) / seconds, upload.p50,
        upload.p99, verified > 0 ? 1000 * cpu / verified : 0.0, alone.p50, alone.p99, with.p50, with.p99,
        during.size(), repeated.p50, repeated.p99, again.size());
}

}  // namespace

int main(int argc, char** argv) {
    int uploadsPerClient = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    std::vector<std::uint8_t> file = bench_support::RecordTenMinuteRun().file;
    if (file.empty()) {
        std::fprintf(stderr, "score_server_verify: the ten-minute run did not finish\n");
        return 1;
    }
    std::printf("a ten-minute run of %zu bytes\n", file.size());
    std::string folder = "/tmp/orvanel-verify-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    std::vector<int> verifiers = {1};
    if (int cores = static_cast<int>(std::thread::hardware_concurrency()); cores > 1) verifiers.push_back(cores);
    for (int count : verifiers) Measure(folder, file, count, uploadsPerClient);
    std::filesystem::remove_all(folder);
    return 0;
}
