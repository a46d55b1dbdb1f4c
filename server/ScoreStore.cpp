#include "ScoreStore.h"

#include <algorithm>

namespace scoreserver {

namespace {

const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players(
    identity TEXT PRIMARY KEY,
    name TEXT NOT NULL
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS bests(
    identity TEXT NOT NULL REFERENCES players(identity),
    difficulty INTEGER NOT NULL,
    score INTEGER NOT NULL,
    count INTEGER NOT NULL,
    achieved INTEGER NOT NULL,
    PRIMARY KEY(identity, difficulty)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS bests_rank ON bests(difficulty, score DESC, achieved, identity);
)sql";

// Rolls back unless committed, so a failure half way changes nothing.
class Transaction {
public:
    Transaction(SqliteStatement& begin, SqliteStatement& commit, SqliteStatement& rollback)
        : commit_(commit), rollback_(rollback) {
        Run(begin);
    }
    ~Transaction() {
        if (committed_) return;
        try {
            Run(rollback_);
        } catch (const SqliteError&) {
            // SQLite has already rolled back when the failure ended the transaction.
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit() {
        Run(commit_);
        committed_ = true;
    }

private:
    static void Run(SqliteStatement& statement) {
        statement.Reset();
        statement.Step();
        statement.Reset();
    }
    SqliteStatement& commit_;
    SqliteStatement& rollback_;
    bool committed_ = false;
};

}  // namespace

ScoreStore::ScoreStore(const std::string& path)
    : db_([&path] {
          SqliteDatabase db(path);
          db.Execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
          db.Execute(kSchema);
          return db;
      }()),
      begin_(db_.Prepare("BEGIN IMMEDIATE")),
      commit_(db_.Prepare("COMMIT")),
      rollback_(db_.Prepare("ROLLBACK")),
      setName_(db_.Prepare("INSERT INTO players(identity, name) VALUES(?1, ?2) "
                           "ON CONFLICT(identity) DO UPDATE SET name = excluded.name WHERE name <> excluded.name")),
      setBest_(db_.Prepare("INSERT INTO bests(identity, difficulty, score, count, achieved) VALUES(?1, ?2, ?3, ?4, ?5) "
                           "ON CONFLICT(identity, difficulty) DO UPDATE SET score = excluded.score, "
                           "count = excluded.count, achieved = excluded.achieved WHERE excluded.score > score")),
      top_(db_.Prepare("SELECT p.name, b.score, b.count, b.achieved FROM bests b JOIN players p USING(identity) "
                       "WHERE b.difficulty = ?1 ORDER BY b.score DESC, b.achieved, b.identity LIMIT 5")),
      players_(db_.Prepare("SELECT count(*) FROM bests WHERE difficulty = ?1")) {}

OnlineTables ScoreStore::Submit(const Submission& submission, std::int64_t nowMillis) {
    Transaction transaction(begin_, commit_, rollback_);
    setName_.Reset();
    setName_.Bind(1, submission.identity);
    setName_.Bind(2, submission.name);
    setName_.Step();
    for (int d = 0; d < kDifficulties; ++d) {
        const DifficultyBest& best = submission.bests[static_cast<size_t>(d)];
        if (best.score <= 0) continue;
        setBest_.Reset();
        setBest_.Bind(1, submission.identity);
        setBest_.Bind(2, d + 1);
        setBest_.Bind(3, best.score);
        setBest_.Bind(4, std::max(best.count, 0));
        setBest_.Bind(5, nowMillis);
        setBest_.Step();
    }
    OnlineTables tables = ReadTables();
    transaction.Commit();
    return tables;
}

OnlineTables ScoreStore::Tables() {
    Transaction transaction(begin_, commit_, rollback_);
    OnlineTables tables = ReadTables();
    transaction.Commit();
    return tables;
}

OnlineTables ScoreStore::ReadTables() {
    OnlineTables tables;
    for (int d = 0; d < kDifficulties; ++d) {
        top_.Reset();
        top_.Bind(1, d + 1);
        while (top_.Step())
            tables.top[static_cast<size_t>(d)].push_back(
                {top_.Text(0), static_cast<int>(top_.Integer(1)), static_cast<int>(top_.Integer(2)), top_.Integer(3)});
        players_.Reset();
        players_.Bind(1, d + 1);
        players_.Step();
        tables.players[static_cast<size_t>(d)] = static_cast<int>(players_.Integer(0));
        players_.Reset();
    }
    return tables;
}

}  // namespace scoreserver
