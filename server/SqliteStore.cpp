#include "SqliteStore.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace scoreserver {

namespace {

// "ranked" holds the players per difficulty so that no answer counts rows. A file from before
// it existed gets its counts once, when first opened.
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
CREATE TABLE IF NOT EXISTS ranked(
    difficulty INTEGER PRIMARY KEY,
    players INTEGER NOT NULL
);
BEGIN IMMEDIATE;
INSERT OR IGNORE INTO ranked(difficulty, players)
    SELECT d.value, (SELECT count(*) FROM bests WHERE difficulty = d.value)
    FROM (SELECT 1 AS value UNION ALL SELECT 2 UNION ALL SELECT 3) AS d
    WHERE NOT EXISTS (SELECT 1 FROM ranked WHERE difficulty = d.value);
COMMIT;
)sql";

const char* const kOrder = " ORDER BY b.score DESC, b.achieved, b.identity ";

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

SqliteDatabase OpenDatabase(const std::string& path) {
    SqliteDatabase db(path);
    db.Execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
    db.Execute(kSchema);
    // Pages straight from the file's mapping and a larger cache of its own: a table of a million
    // players is a few hundred megabytes, mostly index. The shared thread below does the copying
    // back that a commit would otherwise do now and then.
    db.Execute("PRAGMA mmap_size=1073741824; PRAGMA cache_size=-16384; PRAGMA wal_autocheckpoint=0;");
    return db;
}

}  // namespace

// What every store of one file in this process shares: the turn at writing, so that writers
// queue here rather than sleep in SQLite's busy handler, and a thread that copies the journal
// back into the file, so that no submission waits for the disk flushes that copying needs.
class SqliteStore::SharedFile {
public:
    explicit SharedFile(const std::string& path) : db_(path), thread_([this] { CopyBack(); }) {}
    ~SharedFile() {
        {
            std::lock_guard<std::mutex> guard(stopLock_);
            stopping_ = true;
        }
        stop_.notify_one();
        thread_.join();
    }
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;

    static std::shared_ptr<SharedFile> For(const std::string& path) {
        static std::mutex registryLock;
        static std::map<std::string, std::weak_ptr<SharedFile>> registry;
        std::error_code error;
        std::string key = std::filesystem::weakly_canonical(path, error).string();
        if (error) key = path;
        std::lock_guard<std::mutex> guard(registryLock);
        std::shared_ptr<SharedFile> shared = registry[key].lock();
        if (!shared) registry[key] = shared = std::make_shared<SharedFile>(path);
        return shared;
    }

    std::mutex writeLock;

private:
    void CopyBack() {
        std::unique_lock<std::mutex> guard(stopLock_);
        while (!stop_.wait_for(guard, std::chrono::milliseconds(200), [this] { return stopping_; })) {
            try {
                // Never waits for readers or writers; what it cannot copy now waits for the next round.
                db_.Execute("PRAGMA wal_checkpoint(PASSIVE)");
            } catch (const SqliteError&) {
                // Another process copying at the same moment; the next round catches up.
            }
        }
    }

    SqliteDatabase db_;
    std::mutex stopLock_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once the rest is ready
};

namespace {

void Step(SqliteStatement& statement) {
    statement.Step();
    statement.Reset();
}

}  // namespace

SqliteStore::SqliteStore(const std::string& path)
    : db_(OpenDatabase(path)),
      shared_(SharedFile::For(path)),
      beginRead_(db_.Prepare("BEGIN")),
      beginWrite_(db_.Prepare("BEGIN IMMEDIATE")),
      commit_(db_.Prepare("COMMIT")),
      rollback_(db_.Prepare("ROLLBACK")),
      setName_(db_.Prepare("INSERT INTO players(identity, name) VALUES(?1, ?2) ON CONFLICT(identity) "
                           "DO UPDATE SET name = excluded.name WHERE name <> excluded.name")),
      findBest_(db_.Prepare("SELECT score FROM bests WHERE identity = ?1 AND difficulty = ?2")),
      insertBest_(db_.Prepare("INSERT INTO bests(identity, difficulty, score, count, achieved) "
                              "VALUES(?1, ?2, ?3, ?4, ?5)")),
      updateBest_(db_.Prepare("UPDATE bests SET score = ?3, count = ?4, achieved = ?5 "
                              "WHERE identity = ?1 AND difficulty = ?2")),
      countPlayer_(db_.Prepare("UPDATE ranked SET players = players + 1 WHERE difficulty = ?1")),
      top_(db_.Prepare((std::string("SELECT p.name, b.score, b.count, b.achieved FROM bests b JOIN players p "
                                    "USING(identity) WHERE b.difficulty = ?1") +
                        kOrder + "LIMIT 5")
                           .c_str())),
      players_(db_.Prepare("SELECT difficulty, players FROM ranked")),
      name_(db_.Prepare("SELECT name FROM players WHERE identity = ?1")),
      rankAbove_(db_.Prepare("SELECT count(*) FROM bests WHERE difficulty = ?1 AND (score > ?2 OR (score = ?2 "
                             "AND (achieved < ?3 OR (achieved = ?3 AND identity < ?4))))")),
      bestsOf_(db_.Prepare("SELECT difficulty, score, count, achieved FROM bests WHERE identity = ?1")),
      dropBests_(db_.Prepare("DELETE FROM bests WHERE identity = ?1")),
      dropPlayer_(db_.Prepare("DELETE FROM players WHERE identity = ?1")),
      uncountPlayer_(db_.Prepare("UPDATE ranked SET players = players - 1 WHERE difficulty = ?1")),
      page_(db_.Prepare((std::string("SELECT b.identity, p.name, b.score, b.count, b.achieved FROM bests b "
                                     "JOIN players p USING(identity) WHERE b.difficulty = ?1") +
                         kOrder + "LIMIT ?2 OFFSET ?3")
                            .c_str())) {}

OnlineTables SqliteStore::Submit(const Submission& submission, std::int64_t nowMillis) {
    std::lock_guard<std::mutex> writer(shared_->writeLock);
    Transaction transaction(beginWrite_, commit_, rollback_);
    setName_.Bind(1, submission.identity);
    setName_.Bind(2, submission.name);
    Step(setName_);
    for (int d = 1; d <= kDifficulties; ++d) {
        const DifficultyBest& best = submission.bests[static_cast<size_t>(d - 1)];
        if (best.score <= 0) continue;
        findBest_.Bind(1, submission.identity);
        findBest_.Bind(2, d);
        bool known = findBest_.Step();
        std::int64_t stored = known ? findBest_.Integer(0) : 0;
        findBest_.Reset();
        if (known && best.score <= stored) continue;
        SqliteStatement& write = known ? updateBest_ : insertBest_;
        write.Bind(1, submission.identity);
        write.Bind(2, d);
        write.Bind(3, best.score);
        write.Bind(4, std::max(best.count, 0));
        write.Bind(5, nowMillis);
        Step(write);
        if (known) continue;
        countPlayer_.Bind(1, d);
        Step(countPlayer_);
    }
    OnlineTables tables = ReadTables();
    transaction.Commit();
    return tables;
}

OnlineTables SqliteStore::Tables() {
    Transaction transaction(beginRead_, commit_, rollback_);
    OnlineTables tables = ReadTables();
    transaction.Commit();
    return tables;
}

OnlineTables SqliteStore::ReadTables() {
    OnlineTables tables;
    for (int d = 1; d <= kDifficulties; ++d) {
        top_.Bind(1, d);
        while (top_.Step())
            tables.top[static_cast<size_t>(d - 1)].push_back(
                {top_.Text(0), static_cast<int>(top_.Integer(1)), static_cast<int>(top_.Integer(2)), top_.Integer(3)});
        top_.Reset();
    }
    while (players_.Step()) {
        std::int64_t d = players_.Integer(0);
        if (d >= 1 && d <= kDifficulties) tables.players[static_cast<size_t>(d - 1)] = static_cast<int>(players_.Integer(1));
    }
    players_.Reset();
    return tables;
}

std::vector<RankedEntry> SqliteStore::Top(int difficulty, int offset, int limit) {
    std::vector<RankedEntry> entries;
    if (difficulty < 1 || difficulty > kDifficulties || offset < 0 || limit <= 0) return entries;
    Transaction transaction(beginRead_, commit_, rollback_);
    page_.Bind(1, difficulty);
    page_.Bind(2, limit);
    page_.Bind(3, offset);
    while (page_.Step())
        entries.push_back({offset + static_cast<int>(entries.size()) + 1, page_.Text(0), page_.Text(1),
                           static_cast<int>(page_.Integer(2)), static_cast<int>(page_.Integer(3)), page_.Integer(4)});
    page_.Reset();
    transaction.Commit();
    return entries;
}

std::optional<PlayerStanding> SqliteStore::Player(std::string_view identity) {
    Transaction transaction(beginRead_, commit_, rollback_);
    name_.Bind(1, identity);
    if (!name_.Step()) {
        name_.Reset();
        return std::nullopt;
    }
    PlayerStanding standing{std::string(identity), name_.Text(0), {}};
    name_.Reset();
    bestsOf_.Bind(1, identity);
    while (bestsOf_.Step()) {
        std::int64_t d = bestsOf_.Integer(0);
        if (d < 1 || d > kDifficulties) continue;
        standing.best[static_cast<size_t>(d - 1)] =
            RankedEntry{0, standing.identity, standing.name, static_cast<int>(bestsOf_.Integer(1)),
                        static_cast<int>(bestsOf_.Integer(2)), bestsOf_.Integer(3)};
    }
    bestsOf_.Reset();
    for (int d = 1; d <= kDifficulties; ++d) {
        std::optional<RankedEntry>& entry = standing.best[static_cast<size_t>(d - 1)];
        if (!entry) continue;
        rankAbove_.Bind(1, d);
        rankAbove_.Bind(2, entry->score);
        rankAbove_.Bind(3, entry->achieved);
        rankAbove_.Bind(4, identity);
        rankAbove_.Step();
        entry->rank = static_cast<int>(rankAbove_.Integer(0)) + 1;
        rankAbove_.Reset();
    }
    transaction.Commit();
    return standing;
}

bool SqliteStore::RemovePlayer(std::string_view identity) {
    std::lock_guard<std::mutex> writer(shared_->writeLock);
    Transaction transaction(beginWrite_, commit_, rollback_);
    bestsOf_.Bind(1, identity);
    std::vector<std::int64_t> difficulties;
    while (bestsOf_.Step()) difficulties.push_back(bestsOf_.Integer(0));
    bestsOf_.Reset();
    for (std::int64_t d : difficulties) {
        uncountPlayer_.Bind(1, d);
        Step(uncountPlayer_);
    }
    dropBests_.Bind(1, identity);
    Step(dropBests_);
    dropPlayer_.Bind(1, identity);
    Step(dropPlayer_);
    bool removed = db_.Changes() > 0;
    transaction.Commit();
    return removed;
}

void SqliteStore::Check() {
    std::lock_guard<std::mutex> writer(shared_->writeLock);
    Transaction transaction(beginWrite_, commit_, rollback_);
    Step(players_);
}

void SqliteStore::Backup(const std::string& destination) {
    SqliteStatement vacuum = db_.Prepare("VACUUM INTO ?1");
    vacuum.Bind(1, destination);
    Step(vacuum);
}

}  // namespace scoreserver
