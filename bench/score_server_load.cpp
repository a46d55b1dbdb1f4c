// Load for the score-server benchmark (bench/score_server_wrk.sh).
//   score_server_load preload DB N         N players submitted through the server's own store
//   score_server_load requests FILE N K    K request targets, made the game's way, in the mix
//                                          of a community against a table of N preloaded players:
//                                          1 in 5 a new player, 2 in 5 a returning player beating
//                                          their best, 2 in 5 one who does not
// Player i of the preload has identity 20240101 followed by i in nine digits and an Easy best of
// PreloadedScore(i), so the request file knows every preloaded best without reading the table.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../tests/server/GameSubmission.h"
#include "ScoreStore.h"

using namespace scoreserver;

namespace {

std::string Identity(long i) {
    std::string digits = std::to_string(i);
    return "20240101" + std::string(9 - digits.size(), '0') + digits;
}

int PreloadedScore(long i) { return 1000 + static_cast<int>((i * 7919) % 900000); }

std::string Name(long i) {
    std::string name = "Player" + std::to_string(i % 10000000);
    name.resize(kNameLength, ' ');
    return name;
}

int Preload(const std::string& database, long players) {
    std::unique_ptr<ScoreStore> store = OpenStore(database);
    auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < players; ++i) {
        Submission s{Identity(i), Name(i), 1, {}};
        s.bests[0] = {PreloadedScore(i), 3};
        if (i % 3 == 0) s.bests[1] = {PreloadedScore(i) / 2, 1};
        store->Submit(s, 1704067200000 + i);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    OnlineTables tables = store->Tables();
    std::printf("preloaded %ld players in %.1f s (%.0f submissions/s); players per difficulty %d %d %d\n", players,
                seconds, static_cast<double>(players) / seconds, tables.players[0], tables.players[1],
                tables.players[2]);
    return 0;
}

int Requests(const std::string& file, long preloaded, long count) {
    std::ofstream out(file);
    std::mt19937_64 random(514);
    // Everyone who holds a best so far, with it: the preloaded players, then the new ones.
    std::vector<int> bests;
    bests.reserve(static_cast<size_t>(preloaded + count));
    for (long i = 0; i < preloaded; ++i) bests.push_back(PreloadedScore(i));
    for (long n = 0; n < count; ++n) {
        long kind = static_cast<long>(random() % 5);
        long player = 0;
        int score = 0;
        if (kind == 0 || bests.empty()) {
            player = static_cast<long>(bests.size());
            score = 1000 + static_cast<int>(random() % 900000);
            bests.push_back(score);
        } else {
            player = static_cast<long>(random() % bests.size());
            int& best = bests[static_cast<size_t>(player)];
            if (kind <= 2) {
                score = best + 1 + static_cast<int>(random() % 1000);
                best = score;
            } else {
                score = std::max(1, best - 1 - static_cast<int>(random() % 1000));
            }
        }
        out << "//Scores.php?Game=0514&Score=" << servertest::GameScore(Identity(player), Name(player), score, 3)
            << "\n";
    }
    return out ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 3 && args[0] == "preload") return Preload(args[1], std::stol(args[2]));
        if (args.size() == 4 && args[0] == "requests") return Requests(args[1], std::stol(args[2]), std::stol(args[3]));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "score_server_load: %s\n", failure.what());
        return 1;
    }
    std::fprintf(stderr, "usage: score_server_load preload DB N | requests FILE N K\n");
    return 2;
}
