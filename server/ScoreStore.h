// The score tables in an SQLite file: each identity's name and its best score per difficulty,
// and the top five per difficulty read back for every answer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Sqlite.h"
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

class ScoreStore {
public:
    // Opens or creates the file in WAL mode; throws SqliteError when it cannot.
    explicit ScoreStore(const std::string& path);

    // In one transaction: sets the identity's name, keeps each best score that beats the stored
    // one (scores of 0 or below hold no place), and reads the tables as they stand after it.
    OnlineTables Submit(const Submission& submission, std::int64_t nowMillis);
    OnlineTables Tables();

private:
    OnlineTables ReadTables();

    SqliteDatabase db_;
    SqliteStatement begin_, commit_, rollback_;
    SqliteStatement setName_, setBest_, top_, players_;
};

}  // namespace scoreserver
