// The score server under connection floods, as a player on 127.0.0.1 sees it while attackers on
// 127.0.0.2 and up hold idle connections that trickle bytes and come back when closed:
//   1. one address with 600 connections, the player submitting 100 times;
//   2. eight addresses flooding a server whose descriptor limit is lowered to 64 once running.
// Prints the player's answers, their latency (connect to last byte) and the server's CPU use.
// Usage: score_server_flood   (the server is the one built beside it)
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "../tests/server/Clients.h"
#include "../tests/server/GameSubmission.h"
#include "../tests/server/ServerProcess.h"

using namespace servertest;
using Clock = std::chrono::steady_clock;

namespace {

double CpuSeconds(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void Player(const char* title, int port, int pid, int submissions) {
    std::vector<std::string> requests;
    for (int i = 0; i < submissions; ++i)
        requests.push_back(GameRequest(GameScore("2024070100000" + std::to_string(1000 + i), "Player       ", 100 + i)));
    std::vector<double> millis;
    int answered = 0;
    double cpuBefore = CpuSeconds(pid);
    auto start = Clock::now();
    for (const std::string& request : requests) {
        auto sent = Clock::now();
        answered += StatusOf(ExchangeFrom("127.0.0.1", port, request)) == 200;
        millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    }
    double wall = std::chrono::duration<double>(Clock::now() - start).count();
    double cpu = CpuSeconds(pid) - cpuBefore;
    std::sort(millis.begin(), millis.end());
    auto at = [&](double share) { return millis[std::min(millis.size() - 1, static_cast<size_t>(share * millis.size()))]; };
    std::printf("%s\n  player: %d of %d answered 200; latency p50 %.2f ms, p99 %.2f ms, max %.2f ms\n"
                "  server CPU meanwhile: %.0f%% of one core over %.1f s\n",
                title, answered, submissions, at(0.5), at(0.99), millis.back(), 100 * cpu / wall, wall);
}

void WaitForConnects(const Flood& flood, long count) {
    auto end = Clock::now() + std::chrono::seconds(30);
    while (flood.Connects() < count && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace

int main() {
    AllowDescriptors(4096);
    std::string folder = "/tmp/orvanel-flood-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    {
        ServerProcess server(folder + "/a.sqlite", folder + "/a.log", {"--per-address", "16", "--rate", "0"});
        if (server.Port() == 0) return 1;
        Flood attacker(server.Port(), {"127.0.0.2"}, 600, 120);
        WaitForConnects(attacker, 600);
        Player("600 idle connections from 127.0.0.2", server.Port(), server.Pid(), 100);
    }
    {
        ServerProcess server(folder + "/b.sqlite", folder + "/b.log", {"--per-address", "16", "--rate", "0"});
        if (server.Port() == 0) return 1;
        rlimit limit{64, 64};
        if (prlimit(server.Pid(), RLIMIT_NOFILE, &limit, nullptr) != 0) return 1;
        std::vector<std::string> addresses;
        for (int i = 2; i <= 9; ++i) addresses.push_back("127.0.0." + std::to_string(i));
        Flood attackers(server.Port(), addresses, 64, 120);
        WaitForConnects(attackers, 8 * 64);
        Player("descriptor limit 64, 8 addresses x 64 connections", server.Port(), server.Pid(), 100);
        // The flood alone, nobody to answer.
        double before = CpuSeconds(server.Pid());
        std::this_thread::sleep_for(std::chrono::seconds(5));
        std::printf("  server CPU under the flood alone: %.0f%% of one core over 5 s (%ld connects so far)\n",
                    100 * (CpuSeconds(server.Pid()) - before) / 5, attackers.Connects());
    }
    std::filesystem::remove_all(folder);
    return 0;
}
