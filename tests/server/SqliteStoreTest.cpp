// The SQLite file under what a host meets: a file from before the players per difficulty and the
// replays were kept, one that kept the bytes of every run, errors that name the file, and several
// stores of one process writing at once.
#include <gtest/gtest.h>

#include <thread>

#include "GameRun.h"
#include "Sqlite.h"
#include "SqliteStore.h"

using namespace scoreserver;

namespace {

// The identity is "20240601" followed by n zero-padded to nine digits, so Player(5, ...) gets
// "20240601000000005". Index 0 is Easy and index 1 is Normal.
Submission Player(int n, int easy, int normal = 0) {
    std::string digits = std::to_string(n);
    Submission s{"20240601" + std::string(9 - digits.size(), '0') + digits, "Player       ", 1, {}};
    s.bests[0] = {easy, 1};
    s.bests[1] = {normal, 1};
    return s;
}

class SqliteStoreTest : public testing::Test {
protected:
    std::string Path() const { return (dir_ / "scores.sqlite").string(); }
    testing_support::TempDir dir_;
};

}  // namespace

// An old two-table file. Opening it must compute players per difficulty: Ann and Bob at 1, nobody
// at 2, Bob at 3, giving {2, 0, 1}.
TEST_F(SqliteStoreTest, AFileFromBeforeTheCountsAndTheReplaysGetsThemWhenFirstOpened) {
    {
        SqliteDatabase db(Path());
        db.Execute(R"sql(
            CREATE TABLE players(identity TEXT PRIMARY KEY, name TEXT NOT NULL) WITHOUT ROWID;
            CREATE TABLE bests(identity TEXT NOT NULL REFERENCES players(identity), difficulty INTEGER NOT NULL,
                score INTEGER NOT NULL, count INTEGER NOT NULL, achieved INTEGER NOT NULL,
                PRIMARY KEY(identity, difficulty)) WITHOUT ROWID;
            INSERT INTO players VALUES('20240101000000001', 'Ann          '), ('20240101000000002', 'Bob          ');
            INSERT INTO bests VALUES('20240101000000001', 1, 300, 1, 1000), ('20240101000000002', 1, 200, 1, 2000),
                                    ('20240101000000002', 3, 50, 1, 2000);
        )sql");
    }
    SqliteStore store(Path());
    EXPECT_EQ(store.Tables().players, (std::array<int, kDifficulties>{2, 0, 1}));
    // A third player with Easy 100 and Normal 10 raises Easy to 3 and Normal to 1. Ann's 300 still
    // leads Easy.
    OnlineTables tables = store.Submit(Player(3, 100, 10), 3000);
    EXPECT_EQ(tables.players, (std::array<int, kDifficulties>{3, 1, 1}));
    EXPECT_EQ(tables.top[0][0].name, "Ann          ");

    // A run backing a score the file held before verifies it.
    UploadedReplay run{"20240101000000001", 1, "Ann", 300, 600, ReplayVerdict::Valid, "", "1.0.0", 4000, "run",
                       1, "", "", ""};
    EXPECT_TRUE(store.AddReplay(run).verifiedBest);
    SqliteStore verified(Path(), Ranking::VerifiedOnly);
    EXPECT_EQ(verified.Tables().players, (std::array<int, kDifficulties>{1, 0, 0}));
    EXPECT_TRUE(verified.Tables().top[0][0].verified);
}

// Replay 1 backs Ann's verified best. Replays 2 and 3 are invalid or from another version.
TEST_F(SqliteStoreTest, AFileThatKeptTheBytesOfEveryRunDropsThoseThatVerifiedNothing) {
    {
        SqliteDatabase db(Path());
        db.Execute(R"sql(
            CREATE TABLE players(identity TEXT PRIMARY KEY, name TEXT NOT NULL) WITHOUT ROWID;
            CREATE TABLE bests(identity TEXT NOT NULL REFERENCES players(identity), difficulty INTEGER NOT NULL,
                score INTEGER NOT NULL, count INTEGER NOT NULL, achieved INTEGER NOT NULL,
                verified_score INTEGER NOT NULL DEFAULT 0, verified_count INTEGER NOT NULL DEFAULT 0,
                verified_achieved INTEGER NOT NULL DEFAULT 0, verified_replay INTEGER,
                PRIMARY KEY(identity, difficulty)) WITHOUT ROWID;
            CREATE TABLE ranked(difficulty INTEGER PRIMARY KEY, players INTEGER NOT NULL,
                verified INTEGER NOT NULL DEFAULT 0);
            CREATE TABLE replays(id INTEGER PRIMARY KEY AUTOINCREMENT, identity TEXT NOT NULL,
                difficulty INTEGER NOT NULL, name TEXT NOT NULL, score INTEGER NOT NULL, updates INTEGER NOT NULL,
                verdict TEXT NOT NULL, reason TEXT NOT NULL, game_version TEXT NOT NULL, received INTEGER NOT NULL,
                bytes BLOB NOT NULL);
            INSERT INTO players VALUES('20240101000000001', 'Ann          ');
            INSERT INTO bests VALUES('20240101000000001', 1, 300, 1, 1000, 300, 1, 1000, 1);
            INSERT INTO ranked VALUES(1, 1, 1), (2, 0, 0), (3, 0, 0);
            INSERT INTO replays VALUES
                (1, '20240101000000001', 1, 'Ann', 300, 600, 'valid', '', '1.0.0', 2000, x'0102030405'),
                (2, '20240101000000001', 1, 'Ann', 900, 600, 'invalid', 'no', '1.0.0', 3000, zeroblob(100000)),
                (3, '20240101000000001', 1, 'Ann', 900, 600, 'other-version', 'no', '0.9.0', 4000, zeroblob(1000));
            PRAGMA user_version = 1;
        )sql");
    }
    // After opening, the verified run keeps its bytes and Ann's best stays verified.
    SqliteStore store(Path());
    EXPECT_EQ(store.Replay(1)->bytes, "\x01\x02\x03\x04\x05");
    EXPECT_TRUE(store.Player("20240101000000001")->best[0]->verified);
    SqliteDatabase db(Path());
    SqliteStatement kept = db.Prepare("SELECT id, length(bytes), size FROM replays ORDER BY id");
    std::vector<std::string> rows;
    while (kept.Step())
        rows.push_back(std::to_string(kept.Integer(0)) + ":" + std::to_string(kept.Integer(1)) + "/" +
                       std::to_string(kept.Integer(2)));
    // Runs that verify nothing have their bytes emptied, and size keeps the former length, for
    // example 2 at 0/100000. The backing run keeps 5/5.
    EXPECT_EQ(rows, (std::vector<std::string>{"1:5/5", "2:0/100000", "3:0/1000"}));
}

TEST_F(SqliteStoreTest, ErrorsNameTheFile) {
    std::filesystem::create_directory(dir_ / "folder");
    testing_support::WriteFile(dir_ / "junk", std::string(4096, 'x'));
    // A directory and a file of 4096 'x' bytes both fail to open. The error text must contain the
    // path followed by ": ".
    for (const std::string& path : {(dir_ / "folder").string(), (dir_ / "junk").string()}) {
        try {
            SqliteStore store(path);
            // Reached only if the constructor did not throw StoreError.
            ADD_FAILURE() << path << " opened";
        } catch (const StoreError& error) {
            EXPECT_NE(std::string(error.what()).find(path + ": "), std::string::npos) << error.what();
        }
    }
}

TEST_F(SqliteStoreTest, StoresOfOneProcessWriteAtOnceWithoutLosingACount) {
    // Each worker of the server has a store of its own on the same file.
    constexpr int kPerThread = 300;
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([this, t] {
            SqliteStore store(Path());
            // Identities t*300+i are distinct across the four threads. Normal is 1 on odd i and 0
            // on even i.
            for (int i = 0; i < kPerThread; ++i) store.Submit(Player(t * kPerThread + i, 10 + i, i % 2), 1000 + i);
        });
    for (std::thread& writer : writers) writer.join();
    SqliteStore store(Path());
    // All 1200 Easy rows survive. Only the 600 players with a nonzero Normal count at Normal, so a
    // Normal score of 0 counts for nothing.
    EXPECT_EQ(store.Tables().players, (std::array<int, kDifficulties>{4 * kPerThread, 2 * kPerThread, 0}));
    // With 1200 Easy rows, Top called with 1199 as its second argument must return exactly one
    // entry, which holds only if no row was lost.
    EXPECT_EQ(store.Top(1, 4 * kPerThread - 1, 5).size(), 1u);
}
