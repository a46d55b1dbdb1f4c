// Where the score tables live: each identity's latest name and, per difficulty, its best score
// with the companion count and the time it arrived. A store is opened once per database worker
// and used by one thread at a time; several stores (threads, processes, machines) may share one
// database.
//
// Ranking is the same in every store: score descending, then arrival (earlier first), then
// identity. Scores of 0 or below hold no place. The number of players ranked per difficulty is
// kept in the same transaction as the scores, so no answer ever counts rows.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Submission.h"

namespace scoreserver {

struct TableEntry {
    std::string name;  // as submitted, 13 characters
    int score = 0;
    int count = 0;              // the companion count sent with the best score
    std::int64_t achieved = 0;  // milliseconds since 1970 (UTC) when the best arrived
};

struct OnlineTables {
    static constexpr int kRanks = 5;
    // Per difficulty 1..3 (index 0..2), best first, at most kRanks entries.
    std::array<std::vector<TableEntry>, kDifficulties> top;
    // Per difficulty, how many identities hold a score there.
    std::array<int, kDifficulties> players{};
};

struct RankedEntry {
    int rank = 0;  // 1 for the best
    std::string identity;
    std::string name;
    int score = 0;
    int count = 0;
    std::int64_t achieved = 0;
};

struct PlayerStanding {
    std::string identity;
    std::string name;
    // Per difficulty (index 0..2), the identity's best and its rank, if it holds a place.
    std::array<std::optional<RankedEntry>, kDifficulties> best;
};

// A database that cannot be opened, read or written; what() names the database.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ScoreStore {
public:
    virtual ~ScoreStore() = default;

    // In one transaction: sets the identity's name, keeps each best score that beats the stored
    // one, updates the players per difficulty, and reads the tables as they stand after it.
    // Costs O(log n) in the number of players.
    virtual OnlineTables Submit(const Submission& submission, std::int64_t nowMillis) = 0;
    virtual OnlineTables Tables() = 0;
    // Ranks offset+1 .. offset+limit of a difficulty (1..3); empty past the end.
    virtual std::vector<RankedEntry> Top(int difficulty, int offset, int limit) = 0;
    virtual std::optional<PlayerStanding> Player(std::string_view identity) = 0;
    // Drops the identity and its scores; false when it was not there.
    virtual bool RemovePlayer(std::string_view identity) = 0;
    // Throws StoreError unless the database answers and takes writes.
    virtual void Check() = 0;
    // The file path, or the connection URI without its password.
    virtual const std::string& Location() const = 0;
};

// "postgresql://…" or "postgres://…" opens a PostgreSQL store, anything else an SQLite file
// (created when missing, its folder must exist). Throws StoreError.
std::unique_ptr<ScoreStore> OpenStore(const std::string& location);

bool IsPostgresLocation(std::string_view location);

}  // namespace scoreserver
