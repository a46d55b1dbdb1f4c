/*
 * Keeps the score tables in one SQLite file in WAL mode. Opening a store brings the file's schema
 * up to date under the shared write turn, then prepares every statement once. The reading and
 * writing methods run their statements inside a Transaction, and the writing ones first take
 * SharedFile's writeLock, so stores of one file in this process write one after another. Submit,
 * SubmitChecked and AddReplay share WriteBests, CheckKeyIn and MarkVerified, which keep ranked's
 * counts in step with bests. Automatic checkpoints are off, so a SharedFile thread copies the
 * journal back into the file.
 */
#include "SqliteStore.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include <sys/statvfs.h>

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

// Verified scores and the uploaded replays, added to a file of any earlier version (the file's
// user_version says which it has). The verified score is kept beside the best so that a higher
// unverified claim never takes its place; "ranked" counts the identities holding one.
const char* const kVerifiedRuns = R"sql(
ALTER TABLE bests ADD COLUMN verified_score INTEGER NOT NULL DEFAULT 0;
ALTER TABLE bests ADD COLUMN verified_count INTEGER NOT NULL DEFAULT 0;
ALTER TABLE bests ADD COLUMN verified_achieved INTEGER NOT NULL DEFAULT 0;
ALTER TABLE bests ADD COLUMN verified_replay INTEGER;
CREATE INDEX bests_verified_rank ON bests(difficulty, verified_score DESC, verified_achieved, identity)
    WHERE verified_replay IS NOT NULL;
ALTER TABLE ranked ADD COLUMN verified INTEGER NOT NULL DEFAULT 0;
CREATE TABLE replays(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    identity TEXT NOT NULL,
    difficulty INTEGER NOT NULL,
    name TEXT NOT NULL,
    score INTEGER NOT NULL,
    updates INTEGER NOT NULL,
    verdict TEXT NOT NULL,
    reason TEXT NOT NULL,
    game_version TEXT NOT NULL,
    received INTEGER NOT NULL,
    bytes BLOB NOT NULL
);
CREATE INDEX replays_run ON replays(identity, difficulty, verdict, score);
PRAGMA user_version = 1;
)sql";

// Each identity's signing key, bound by the first valid signature naming the identity, and the
// time of its latest accepted claim (-1 before the first), so that an old claim sent again
// cannot undo a later one.
const char* const kPlayerKeys = R"sql(
CREATE TABLE player_keys(
    identity TEXT PRIMARY KEY,
    public_key TEXT NOT NULL,
    last_claim INTEGER NOT NULL DEFAULT -1
) WITHOUT ROWID;
PRAGMA user_version = 2;
)sql";

// What bounds the runs kept: only valid runs keep their bytes (those of earlier files that
// verified nothing are dropped), each upload is found again by the hash of its bytes, the
// fingerprint of each valid run's input names the one identity it counts for, and the bytes
// kept are counted per client address and day.
const char* const kBoundedRuns = R"sql(
ALTER TABLE replays ADD COLUMN awards INTEGER NOT NULL DEFAULT 0;
ALTER TABLE replays ADD COLUMN size INTEGER NOT NULL DEFAULT 0;
ALTER TABLE replays ADD COLUMN bytes_hash TEXT NOT NULL DEFAULT '';
ALTER TABLE replays ADD COLUMN client TEXT NOT NULL DEFAULT '';
UPDATE replays SET size = length(bytes);
UPDATE replays SET bytes = x'' WHERE verdict <> 'valid';
CREATE INDEX replays_bytes ON replays(bytes_hash);
CREATE TABLE run_prints(
    fingerprint TEXT PRIMARY KEY,
    identity TEXT NOT NULL
) WITHOUT ROWID;
CREATE INDEX run_prints_identity ON run_prints(identity);
CREATE TABLE kept_bytes(
    day INTEGER NOT NULL,
    client TEXT NOT NULL,
    bytes INTEGER NOT NULL,
    PRIMARY KEY(day, client)
) WITHOUT ROWID;
PRAGMA user_version = 3;
)sql";

// Less free space than this on the file's disk and the store says it cannot write: SQLite may
// still fit a small write into pages it holds, while the next upload would fail.
constexpr std::uint64_t kLeastFreeBytes = 1u << 20;

// Orders by score descending, then earlier arrival, then identity, so no two rows tie. rankAbove_
// counts ahead by the same three keys.
const char* const kOrder = " ORDER BY $SCORE DESC, $ACHIEVED, b.identity ";

// Rolls back unless committed, so a failure half way changes nothing.
class Transaction {
public:
    // Begins at once. The begin statement is either the store's deferred BEGIN for reads or BEGIN
    // IMMEDIATE, which takes the write lock now so a later write in the transaction cannot find
    // the file taken.
    Transaction(SqliteStatement& begin, SqliteStatement& commit, SqliteStatement& rollback)
        : commit_(commit), rollback_(rollback) {
        Run(begin);
    }
    // A transaction left without Commit, whether by an exception or on purpose as in Check, ends
    // here by rollback.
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
    // Resets before stepping too, so a statement left stepped by an earlier failure still runs
    // again.
    static void Run(SqliteStatement& statement) {
        statement.Reset();
        statement.Step();
        statement.Reset();
    }
    SqliteStatement& commit_;
    SqliteStatement& rollback_;
    bool committed_ = false;
};

// Brings a file of an earlier version up to this one, once, whichever process opens it first.
void Migrate(SqliteDatabase& db) {
    // IMMEDIATE takes the write lock before user_version is read, so two processes opening an old
    // file cannot both see the old version and both apply the same ALTERs.
    db.Execute("BEGIN IMMEDIATE");
    try {
        SqliteStatement version = db.Prepare("PRAGMA user_version");
        version.Step();
        std::int64_t was = version.Integer(0);
        version.Reset();
        // Each step ends by setting user_version, and all steps run in one transaction. A file at
        // version 1 gets only kPlayerKeys and kBoundedRuns, and a failure anywhere leaves the file
        // at its old version.
        if (was < 1) db.Execute(kVerifiedRuns);
        if (was < 2) db.Execute(kPlayerKeys);
        if (was < 3) db.Execute(kBoundedRuns);
        db.Execute("COMMIT");
    } catch (const SqliteError&) {
        try {
            db.Execute("ROLLBACK");
        } catch (const SqliteError&) {
            // Already rolled back by the failure.
        }
        throw;
    }
}

// Stores of one file in this process open it one at a time (turn): switching the journal mode or
// creating a table while another connection does the same is refused at once, without waiting.
SqliteDatabase OpenDatabase(const std::string& path, std::mutex& turn) {
    // The turn passed in is SharedFile's writeLock, so opening also waits for this process's
    // writers.
    std::lock_guard<std::mutex> taking(turn);
    SqliteDatabase db(path);
    // WAL lets readers go on while one connection writes. foreign_keys is a per-connection
    // setting, so every connection turns it on. kSchema and Migrate then each take the file's
    // write lock themselves.
    db.Execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
    db.Execute(kSchema);
    Migrate(db);
    // Pages straight from the file's mapping and a larger cache of its own: a table of a million
    // players is a few hundred megabytes, mostly index. The shared thread below does the copying
    // back that a commit would otherwise do now and then. Sorts and temporary tables stay in
    // memory: a temporary file would need a descriptor just when a flood has taken them all.
    db.Execute(
        "PRAGMA mmap_size=1073741824; PRAGMA cache_size=-16384; PRAGMA wal_autocheckpoint=0; "
        "PRAGMA temp_store=MEMORY;");
    return db;
}

}  // namespace

// What every store of one file in this process shares: the turn at writing, so that writers
// queue here rather than sleep in SQLite's busy handler, and a thread that copies the journal
// back into the file, so that no submission waits for the disk flushes that copying needs.
class SqliteStore::SharedFile {
public:
    // Opens a connection of its own for the checkpoints, then starts the thread. db_ is declared
    // before thread_, so it is ready when CopyBack first runs.
    explicit SharedFile(const std::string& path) : db_(path), thread_([this] { CopyBack(); }) {}
    // Sets the flag under stopLock_ so CopyBack cannot miss it between its check and its wait,
    // then joins the thread before db_ closes.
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

    // Keys on the weakly canonical path, so two spellings of one file share one SharedFile; when
    // that fails, the path is used as given. The registry holds weak pointers, so a SharedFile
    // lives only while some store holds it, and a later store of the same file makes a new one.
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
    // Runs a passive checkpoint every 200 ms until the destructor sets stopping_. wait_for returns
    // true as soon as the predicate holds, which ends the loop.
    void CopyBack() {
        std::unique_lock<std::mutex> guard(stopLock_);
        while (!stop_.wait_for(guard, std::chrono::milliseconds(200), [this] { return stopping_; })) {
            // Never waits for readers or writers; what it cannot copy now (another process copying
            // at the same moment, no descriptor to sync with) waits for the next round.
            db_.TryExecute("PRAGMA wal_checkpoint(PASSIVE)");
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

// Prepares every statement once on the store's own connection, which OpenDatabase has brought up
// to date. The ranking statements go through RankingSql, so the Ranking is fixed for the store's
// life. pruneReplays_ keeps the ?3 latest ids plus the verified run. IS NOT, unlike <>, is true
// against NULL, so with no verified run only the latest are kept.
SqliteStore::SqliteStore(const std::string& path, Ranking ranking)
    : shared_(SharedFile::For(path)),
      db_(OpenDatabase(path, shared_->writeLock)),
      beginRead_(db_.Prepare("BEGIN")),
      beginWrite_(db_.Prepare("BEGIN IMMEDIATE")),
      commit_(db_.Prepare("COMMIT")),
      rollback_(db_.Prepare("ROLLBACK")),
      setName_(db_.Prepare("INSERT INTO players(identity, name) VALUES(?1, ?2) ON CONFLICT(identity) "
                           "DO UPDATE SET name = excluded.name WHERE name <> excluded.name")),
      findBest_(db_.Prepare("SELECT score, verified_replay IS NOT NULL, verified_score FROM bests "
                            "WHERE identity = ?1 AND difficulty = ?2")),
      insertBest_(db_.Prepare("INSERT INTO bests(identity, difficulty, score, count, achieved) "
                              "VALUES(?1, ?2, ?3, ?4, ?5)")),
      updateBest_(db_.Prepare("UPDATE bests SET score = ?3, count = ?4, achieved = ?5 "
                              "WHERE identity = ?1 AND difficulty = ?2")),
      countPlayer_(db_.Prepare("UPDATE ranked SET players = players + 1 WHERE difficulty = ?1")),
      findValidRun_(db_.Prepare("SELECT id, awards FROM replays WHERE identity = ?1 AND difficulty = ?2 AND "
                                "verdict = 'valid' AND score = ?3 ORDER BY id LIMIT 1")),
      // The run's score becomes the verified one, with the run's count; the best rises to it
      // when below. A verified score equal to the best arrived when the best did.
      markVerified_(db_.Prepare("UPDATE bests SET count = CASE WHEN score <= ?3 THEN ?4 ELSE count END, "
                                "achieved = CASE WHEN score < ?3 THEN ?5 ELSE achieved END, "
                                "verified_achieved = CASE WHEN score = ?3 THEN achieved ELSE ?5 END, "
                                "score = max(score, ?3), verified_score = ?3, verified_count = ?4, "
                                "verified_replay = ?6 WHERE identity = ?1 AND difficulty = ?2")),
      countVerified_(db_.Prepare("UPDATE ranked SET verified = verified + ?2 WHERE difficulty = ?1")),
      insertReplay_(db_.Prepare("INSERT INTO replays(identity, difficulty, name, score, updates, verdict, reason, "
                                "game_version, received, bytes, awards, size, bytes_hash, client) "
                                "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)")),
      pruneReplays_(db_.Prepare(
          "DELETE FROM replays WHERE identity = ?1 AND difficulty = ?2 AND id NOT IN (SELECT id FROM replays "
          "WHERE identity = ?1 AND difficulty = ?2 ORDER BY id DESC LIMIT ?3) AND id IS NOT (SELECT verified_replay "
          "FROM bests WHERE identity = ?1 AND difficulty = ?2)")),
      replay_(db_.Prepare("SELECT name, difficulty, bytes FROM replays WHERE id = ?1 AND verdict = 'valid'")),
      printOwner_(db_.Prepare("SELECT identity FROM run_prints WHERE fingerprint = ?1")),
      insertPrint_(db_.Prepare("INSERT INTO run_prints(fingerprint, identity) VALUES(?1, ?2)")),
      countKept_(db_.Prepare("INSERT INTO kept_bytes(day, client, bytes) VALUES(?1, ?2, ?3) "
                             "ON CONFLICT(day, client) DO UPDATE SET bytes = bytes + excluded.bytes")),
      forgetDays_(db_.Prepare("DELETE FROM kept_bytes WHERE day < ?1")),
      keptBytes_(db_.Prepare("SELECT bytes FROM kept_bytes WHERE day = ?1 AND client = ?2")),
      findUpload_(db_.Prepare(
          "SELECT r.id, r.identity, r.difficulty, r.verdict, r.score, r.updates, r.reason, "
          "b.verified_replay IS NOT NULL AND b.verified_score = r.score FROM replays r LEFT JOIN bests b "
          "ON b.identity = r.identity AND b.difficulty = r.difficulty WHERE r.bytes_hash = ?1 "
          "ORDER BY r.id DESC LIMIT 1")),
      top_(db_.Prepare(RankingSql("SELECT p.name, $SCORE, $COUNT, $ACHIEVED, $VERIFIED FROM bests b JOIN players p "
                                  "USING(identity) WHERE b.difficulty = ?1 AND $HELD" +
                                      std::string(kOrder) + "LIMIT 5",
                                  ranking)
                           .c_str())),
      players_(db_.Prepare(RankingSql("SELECT difficulty, $PLAYERS FROM ranked", ranking).c_str())),
      name_(db_.Prepare("SELECT name FROM players WHERE identity = ?1")),
      rankAbove_(
          db_.Prepare(RankingSql("SELECT count(*) FROM bests b WHERE b.difficulty = ?1 AND $HELD AND ($SCORE > ?2 "
                                 "OR ($SCORE = ?2 AND ($ACHIEVED < ?3 OR ($ACHIEVED = ?3 AND b.identity < ?4))))",
                                 ranking)
                          .c_str())),
      bestsOf_(db_.Prepare(RankingSql("SELECT b.difficulty, $SCORE, $COUNT, $ACHIEVED, $VERIFIED, $REPLAY FROM bests b "
                                      "WHERE b.identity = ?1 AND $HELD",
                                      ranking)
                               .c_str())),
      heldBy_(db_.Prepare("SELECT difficulty, verified_replay IS NOT NULL FROM bests WHERE identity = ?1")),
      dropBests_(db_.Prepare("DELETE FROM bests WHERE identity = ?1")),
      dropPlayer_(db_.Prepare("DELETE FROM players WHERE identity = ?1")),
      dropReplays_(db_.Prepare("DELETE FROM replays WHERE identity = ?1")),
      dropPrints_(db_.Prepare("DELETE FROM run_prints WHERE identity = ?1")),
      uncountPlayer_(db_.Prepare("UPDATE ranked SET players = players - 1 WHERE difficulty = ?1")),
      page_(db_.Prepare(
          RankingSql("SELECT b.identity, p.name, $SCORE, $COUNT, $ACHIEVED, $VERIFIED, $REPLAY FROM bests b "
                     "JOIN players p USING(identity) WHERE b.difficulty = ?1 AND $HELD" +
                         std::string(kOrder) + "LIMIT ?2 OFFSET ?3",
                     ranking)
              .c_str())),
      findKey_(db_.Prepare("SELECT public_key, last_claim FROM player_keys WHERE identity = ?1")),
      bindKey_(db_.Prepare("INSERT INTO player_keys(identity, public_key, last_claim) VALUES(?1, ?2, ?3)")),
      setClaimTime_(db_.Prepare("UPDATE player_keys SET last_claim = ?2 WHERE identity = ?1")),
      dropKey_(db_.Prepare("DELETE FROM player_keys WHERE identity = ?1")) {}

// Takes the process's write turn before BEGIN IMMEDIATE, so stores of this file here queue on the
// mutex. The tables are read in the same transaction, so the answer shows exactly what this
// submission left.
OnlineTables SqliteStore::Submit(const Submission& submission, std::int64_t nowMillis) {
    std::lock_guard<std::mutex> writer(shared_->writeLock);
    Transaction transaction(beginWrite_, commit_, rollback_);
    WriteBests(submission, nowMillis);
    OnlineTables tables = ReadTables();
    transaction.Commit();
    return tables;
}

KeyCheck SqliteStore::CheckKey(std::string_view identity, const std::optional<Signer>& signer) {
    std::lock_guard<std::mutex> writer(shared_->writeLock);
    Transaction transaction(beginWrite_, commit_, rollback_);
    KeyCheck check = CheckKeyIn(identity, signer);
    transaction.Commit();
    return check;
}

CheckedTables SqliteStore::SubmitChecked(const Submission& submission, const std::optional<Signer>& signer,
                                         std::int64_t nowMillis) {
    std::lock_guard<std::mutex> writer(shared_->writeLock);
    Transaction transaction(beginWrite_, commit_, rollback_);
    // The check and the write share one transaction, so a key bound or a claim time kept by
    // CheckKeyIn commits together with the bests it lets through. Bound, OtherKey and Stale write
    // nothing, yet the tables are still read and returned.
    CheckedTables checked{CheckKeyIn(submission.identity, signer), {}};
    if (checked.check == KeyCheck::Open || checked.check == KeyCheck::Accepted) WriteBests(submission, nowMillis);
    checked.tables = ReadTables();
    transaction.Commit();
    return checked;
}

// Reads the identity's key and last claim time (-1 when unbound). Open, Bound, OtherKey and Stale
// then write nothing; Accepted makes one write, except for an upload by an already bound identity.
KeyCheck SqliteStore::CheckKeyIn(std::string_view identity, const std::optional<Signer>& signer) {
    findKey_.Bind(1, identity);
    bool bound = findKey_.Step();
    std::string key = bound ? findKey_.Text(0) : "";
    std::int64_t lastClaim = bound ? findKey_.Integer(1) : -1;
    findKey_.Reset();
    if (!signer) return bound ? KeyCheck::Bound : KeyCheck::Open;
    if (!bound) {
        bindKey_.Bind(1, identity);
        bindKey_.Bind(2, signer->publicKey);
        // An upload binds with last_claim -1, so a later claim with any time of 0 or more is not
        // Stale.
        bindKey_.Bind(3, signer->claimTime.value_or(-1));
        Step(bindKey_);
        return KeyCheck::Accepted;
    }
    if (key != signer->publicKey) return KeyCheck::OtherKey;
    if (!signer->claimTime) return KeyCheck::Accepted;
    // Equal times count as stale too. With a last claim of 1000, a claim at 1000 is Stale, while
    // one at 1001 is Accepted and becomes the last.
    if (*signer->claimTime <= lastClaim) return KeyCheck::Stale;
    setClaimTime_.Bind(1, identity);
    setClaimTime_.Bind(2, *signer->claimTime);
    Step(setClaimTime_);
    return KeyCheck::Accepted;
}

// Sets the name, then for each difficulty keeps the submitted best when it beats the stored one.
// Scores of 0 or below are skipped, so they never create a row or count a player.
void SqliteStore::WriteBests(const Submission& submission, std::int64_t nowMillis) {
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
        bool verified = known && findBest_.Integer(1) != 0;
        findBest_.Reset();
        // An equal score keeps the stored row, so its arrival time, and with it its place among
        // equal scores, stays the earlier one.
        if (known && best.score <= stored) continue;
        SqliteStatement& write = known ? updateBest_ : insertBest_;
        write.Bind(1, submission.identity);
        write.Bind(2, d);
        write.Bind(3, best.score);
        // A negative count is stored as 0.
        write.Bind(4, std::max(best.count, 0));
        write.Bind(5, nowMillis);
        Step(write);
        // Only a new row adds a player: ranked.players counts rows of bests per difficulty, and an
        // update changes no count.
        if (!known) {
            countPlayer_.Bind(1, d);
            Step(countPlayer_);
        }
        // Its replay may have come first.
        findValidRun_.Bind(1, submission.identity);
        findValidRun_.Bind(2, d);
        findValidRun_.Bind(3, best.score);
        // Only a valid run of exactly this score verifies the claim, and the earliest such run
        // kept is used; copied and invalid runs carry other verdicts. The flag read before the
        // write tells MarkVerified whether ranked.verified already counts this identity. For
        // example, if a run scoring 750 is uploaded and a claim of 750 follows, the claim is
        // verified at once.
        if (findValidRun_.Step()) {
            std::int64_t run = findValidRun_.Integer(0);
            int awards = static_cast<int>(findValidRun_.Integer(1));
            findValidRun_.Reset();
            MarkVerified(submission.identity, d, {best.score, awards, nowMillis, run}, verified);
        }
        findValidRun_.Reset();
    }
}

// Makes the run the verified score, and adds one to ranked.verified when wasVerified is false.
// Every CASE reads the row as it was before the update. Traced from a best of 500: a run of 600
// sets the score to 600 with its count and time. A run of 400 leaves score, count and achieved
// alone, and verified_score becomes 400 with the run's time. A run of exactly 500 takes the run's
// count but uses the best's time as verified_achieved.
void SqliteStore::MarkVerified(std::string_view identity, int difficulty, const VerifiedRun& run, bool wasVerified) {
    markVerified_.Bind(1, identity);
    markVerified_.Bind(2, difficulty);
    markVerified_.Bind(3, run.score);
    markVerified_.Bind(4, run.awards);
    markVerified_.Bind(5, run.at);
    markVerified_.Bind(6, run.replay);
    Step(markVerified_);
    if (wasVerified) return;
    countVerified_.Bind(1, difficulty);
    countVerified_.Bind(2, 1);
    Step(countVerified_);
}

// A deferred BEGIN gives one read snapshot, so the top lists and the counts agree. Reads take no
// write turn.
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
            tables.top[static_cast<size_t>(d - 1)].push_back({top_.Text(0), static_cast<int>(top_.Integer(1)),
                                                              static_cast<int>(top_.Integer(2)), top_.Integer(3),
                                                              top_.Integer(4) != 0});
        top_.Reset();
    }
    // Rows outside 1..3 are skipped, and a difficulty with no row in ranked stays at 0.
    while (players_.Step()) {
        std::int64_t d = players_.Integer(0);
        if (d >= 1 && d <= kDifficulties)
            tables.players[static_cast<size_t>(d - 1)] = static_cast<int>(players_.Integer(1));
    }
    players_.Reset();
    return tables;
}

std::vector<RankedEntry> SqliteStore::Top(int difficulty, int offset, int limit) {
    std::vector<RankedEntry> entries;
    // An out-of-range difficulty, a negative offset or a non-positive limit gives an empty list
    // without touching the file.
    if (difficulty < 1 || difficulty > kDifficulties || offset < 0 || limit <= 0) return entries;
    Transaction transaction(beginRead_, commit_, rollback_);
    page_.Bind(1, difficulty);
    page_.Bind(2, limit);
    page_.Bind(3, offset);
    // Ranks follow from the offset and the row's position: offset 10 makes the first row rank 11.
    // The replay column is NULL when the score is unverified, and it reads as 0.
    while (page_.Step())
        entries.push_back({offset + static_cast<int>(entries.size()) + 1, page_.Text(0), page_.Text(1),
                           static_cast<int>(page_.Integer(2)), static_cast<int>(page_.Integer(3)), page_.Integer(4),
                           page_.Integer(5) != 0, page_.Integer(6)});
    page_.Reset();
    transaction.Commit();
    return entries;
}

// Returns nullopt only when the identity has no players row. An identity with a name but no place
// gets a standing whose bests are all empty.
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
        standing.best[static_cast<size_t>(d - 1)] = RankedEntry{0,
                                                                standing.identity,
                                                                standing.name,
                                                                static_cast<int>(bestsOf_.Integer(1)),
                                                                static_cast<int>(bestsOf_.Integer(2)),
                                                                bestsOf_.Integer(3),
                                                                bestsOf_.Integer(4) != 0,
                                                                bestsOf_.Integer(5)};
    }
    bestsOf_.Reset();
    // The rank is one more than the number of rows held ahead in the ranking order. For example,
    // with 900, 800 at time 10 and 800 at time 20 by identity "a", identity "b" at 800 and time 20
    // has three ahead and ranks 4.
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

// Reads which difficulties the identity holds before deleting, so ranked.players and
// ranked.verified can each be lowered by one per difficulty. The counts and the deletions commit
// together.
bool SqliteStore::RemovePlayer(std::string_view identity) {
    std::lock_guard<std::mutex> writer(shared_->writeLock);
    Transaction transaction(beginWrite_, commit_, rollback_);
    heldBy_.Bind(1, identity);
    std::vector<std::pair<std::int64_t, bool>> held;
    while (heldBy_.Step()) held.emplace_back(heldBy_.Integer(0), heldBy_.Integer(1) != 0);
    heldBy_.Reset();
    for (auto [d, verified] : held) {
        uncountPlayer_.Bind(1, d);
        Step(uncountPlayer_);
        if (!verified) continue;
        countVerified_.Bind(1, d);
        countVerified_.Bind(2, -1);
        Step(countVerified_);
    }
    dropReplays_.Bind(1, identity);
    Step(dropReplays_);
    dropPrints_.Bind(1, identity);
    Step(dropPrints_);
    dropKey_.Bind(1, identity);
    Step(dropKey_);
    // Changes reports only the latest statement, so removed ends up true when the key row or the
    // players row was deleted. The deletions of bests, replays and prints are not looked at.
    bool removed = db_.Changes() > 0;
    dropBests_.Bind(1, identity);
    Step(dropBests_);
    dropPlayer_.Bind(1, identity);
    Step(dropPlayer_);
    removed = db_.Changes() > 0 || removed;
    transaction.Commit();
    return removed;
}

// Decides copied by fingerprint ownership, then inserts the upload, whose id is needed as the
// verified run. Only then does it count bytes, raise the verified score and prune the identity's
// replays of that difficulty, all in one transaction.
FiledReplay SqliteStore::AddReplay(const UploadedReplay& replay) {
    std::lock_guard<std::mutex> writer(shared_->writeLock);
    Transaction transaction(beginWrite_, commit_, rollback_);
    FiledReplay filed;
    bool valid = replay.verdict == ReplayVerdict::Valid;
    // Only valid runs with a fingerprint are checked. The first identity to upload an input owns
    // it, and the same identity uploading it again is not a copy. An invalid run, or one with an
    // empty fingerprint, never claims an input.
    if (valid && !replay.fingerprint.empty()) {
        printOwner_.Bind(1, replay.fingerprint);
        std::optional<std::string> owner;
        if (printOwner_.Step()) owner = printOwner_.Text(0);
        printOwner_.Reset();
        filed.copied = owner && *owner != replay.identity;
        if (!owner) {
            insertPrint_.Bind(1, replay.fingerprint);
            insertPrint_.Bind(2, replay.identity);
            Step(insertPrint_);
        }
    }
    bool kept = valid && !filed.copied;
    insertReplay_.Bind(1, replay.identity);
    insertReplay_.Bind(2, replay.difficulty);
    insertReplay_.Bind(3, replay.name);
    insertReplay_.Bind(4, replay.score);
    insertReplay_.Bind(5, replay.updates);
    // A copy is filed under its own verdict and fixed reason instead of what the check said, so
    // findValidRun_ and replay_, which look for 'valid', never see it.
    insertReplay_.Bind(6, VerdictText(filed.copied ? ReplayVerdict::Copied : replay.verdict));
    insertReplay_.Bind(7, filed.copied ? kCopiedReason : std::string_view(replay.reason));
    insertReplay_.Bind(8, replay.gameVersion);
    insertReplay_.Bind(9, replay.received);
    // An empty blob, not NULL: the view must point somewhere.
    insertReplay_.BindBlob(10, kept ? std::string_view(replay.bytes) : std::string_view("", 0));
    insertReplay_.Bind(11, replay.awards);
    // size holds the upload's full length even when its bytes are not kept.
    insertReplay_.Bind(12, static_cast<std::int64_t>(replay.bytes.size()));
    insertReplay_.Bind(13, replay.bytesHash);
    insertReplay_.Bind(14, replay.client);
    Step(insertReplay_);
    filed.id = db_.LastInsertId();
    // Only kept runs count toward the client's bytes and can verify anything. The day is the UTC
    // day number of the arrival: 86400000 ms is day 1. Counts for days before the previous one are
    // deleted, so only today's and yesterday's remain.
    if (kept) {
        std::int64_t day = replay.received / kMillisPerDay;
        countKept_.Bind(1, day);
        countKept_.Bind(2, replay.client);
        countKept_.Bind(3, static_cast<std::int64_t>(replay.bytes.size()));
        Step(countKept_);
        forgetDays_.Bind(1, day - 1);
        Step(forgetDays_);

        findBest_.Bind(1, replay.identity);
        findBest_.Bind(2, replay.difficulty);
        bool known = findBest_.Step();
        bool verified = known && findBest_.Integer(1) != 0;
        std::int64_t verifiedScore = known ? findBest_.Integer(2) : 0;
        findBest_.Reset();
        // A score verified by an earlier run keeps that run.
        if (known && (!verified || verifiedScore < replay.score)) {
            // With no best yet nothing is marked; a claim of the same score sent later finds this
            // run through findValidRun_. For example, with 700 verified, a run of 650 changes
            // nothing and a run of 800 becomes the verified score.
            MarkVerified(replay.identity, replay.difficulty,
                         {replay.score, replay.awards, replay.received, filed.id}, verified);
            verifiedScore = replay.score;
        }
        // True also when an earlier run already verified this same score, even though this run did
        // not become the verified one.
        filed.verifiedBest = known && verifiedScore == replay.score;
    }
    // Runs for every upload, kept or not, so the identity keeps at most the kRecentReplays latest
    // rows per difficulty plus the verified run's row.
    pruneReplays_.Bind(1, replay.identity);
    pruneReplays_.Bind(2, replay.difficulty);
    pruneReplays_.Bind(3, kRecentReplays);
    Step(pruneReplays_);
    transaction.Commit();
    return filed;
}

std::optional<FiledVerdict> SqliteStore::FindUpload(std::string_view bytesHash) {
    Transaction transaction(beginRead_, commit_, rollback_);
    findUpload_.Bind(1, bytesHash);
    std::optional<FiledVerdict> found;
    if (findUpload_.Step()) {
        std::optional<ReplayVerdict> verdict = VerdictNamed(findUpload_.Text(3));
        // A row whose verdict text VerdictNamed does not know gives nullopt. verifiedBest needs a
        // valid verdict and a verified score equal to the run's score. With no best, the LEFT JOIN
        // yields NULL, which reads as 0.
        if (verdict)
            found = FiledVerdict{findUpload_.Integer(0),
                                 findUpload_.Text(1),
                                 static_cast<int>(findUpload_.Integer(2)),
                                 *verdict,
                                 static_cast<int>(findUpload_.Integer(4)),
                                 static_cast<int>(findUpload_.Integer(5)),
                                 findUpload_.Text(6),
                                 *verdict == ReplayVerdict::Valid && findUpload_.Integer(7) != 0};
    }
    findUpload_.Reset();
    transaction.Commit();
    return found;
}

std::int64_t SqliteStore::KeptBytes(std::string_view client, std::int64_t day) {
    Transaction transaction(beginRead_, commit_, rollback_);
    keptBytes_.Bind(1, day);
    keptBytes_.Bind(2, client);
    // A day or client never counted, or one already forgotten, has no row and reads as 0.
    std::int64_t bytes = keptBytes_.Step() ? keptBytes_.Integer(0) : 0;
    keptBytes_.Reset();
    transaction.Commit();
    return bytes;
}

std::optional<ReplayDownload> SqliteStore::Replay(std::int64_t id) {
    Transaction transaction(beginRead_, commit_, rollback_);
    replay_.Bind(1, id);
    std::optional<ReplayDownload> found;
    // Only valid rows are returned, so copied and invalid uploads, whose bytes are empty, cannot
    // be downloaded.
    if (replay_.Step())
        found = ReplayDownload{replay_.Text(0), static_cast<int>(replay_.Integer(1)), replay_.Blob(2)};
    replay_.Reset();
    transaction.Commit();
    return found;
}

// Proves the file takes writes by taking the write lock with BEGIN IMMEDIATE and reading the
// counts. The transaction is never committed, so its destructor rolls it back. Then less than 1
// MiB of free space on the file's disk is reported as full, and a statvfs failure skips that test.
void SqliteStore::Check() {
    {
        std::lock_guard<std::mutex> writer(shared_->writeLock);
        Transaction transaction(beginWrite_, commit_, rollback_);
        Step(players_);
    }
    std::filesystem::path folder = std::filesystem::absolute(db_.Path()).parent_path();
    struct statvfs disk {};
    if (statvfs(folder.c_str(), &disk) == 0 &&
        static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize < kLeastFreeBytes)
        throw SqliteError(db_.Path() + ": database or disk is full (less than " +
                          std::to_string(kLeastFreeBytes >> 20) + " MiB free on " + folder.string() + ")");
}

// VACUUM INTO writes a compacted copy of the database to the destination path. It runs outside any
// Transaction and without the write turn.
void SqliteStore::Backup(const std::string& destination) {
    SqliteStatement vacuum = db_.Prepare("VACUUM INTO ?1");
    vacuum.Bind(1, destination);
    Step(vacuum);
}

}  // namespace scoreserver
