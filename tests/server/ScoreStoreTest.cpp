// The tables in SQLite: ranking across identities, each identity's best, names, persistence, and
// the answer text read back by the game's own parser.
#include <gtest/gtest.h>

#include "AnswerText.h"
#include "GameRun.h"
#include "SqliteStore.h"
#include "kit/State.h"
#include "save/ScoreExchange.h"

using namespace scoreserver;

namespace {

// Fills only Easy (score and count) and Normal (score, count 0); the other difficulties keep the
// Submission defaults.
Submission Player(const std::string& identity, const std::string& name, int easy, int normal = 0, int count = 0) {
    Submission s;
    s.identity = identity;
    s.name = name;
    s.version = 1;
    s.bests[0] = {easy, count};
    s.bests[1] = {normal, 0};
    return s;
}

class ScoreStoreTest : public testing::Test {
protected:
    std::string Path() const { return (dir_ / "scores.sqlite").string(); }
    testing_support::TempDir dir_;
};

// Renders each entry as "name=score", keeping the 13-character padding, so a whole ranking
// compares as one vector.
std::vector<std::string> Names(const std::vector<TableEntry>& entries) {
    std::vector<std::string> names;
    for (const TableEntry& e : entries) names.push_back(e.name + "=" + std::to_string(e.score));
    return names;
}

}  // namespace

// Submit's second argument is the arrival time, which is stored as the date of a best and breaks
// ties.
TEST_F(ScoreStoreTest, RanksIdentitiesByTheirBestAndKeepsTheLatestName) {
    SqliteStore store(Path());
    store.Submit(Player("20240101000000001", "Ann          ", 300), 1000);
    store.Submit(Player("20240101000000002", "Bob          ", 500, 70), 2000);
    store.Submit(Player("20240101000000003", "Cid          ", 300), 3000);  // ties rank by arrival
    store.Submit(Player("20240101000000004", "Dee          ", 100), 4000);
    store.Submit(Player("20240101000000005", "Eve          ", 0), 5000);    // no score, no place
    store.Submit(Player("20240101000000006", "Fay          ", -40), 6000);  // a damaged record
    store.Submit(Player("20240101000000007", "Gus          ", 200), 7000);
    store.Submit(Player("20240101000000008", "Hal          ", 150), 8000);
    // A lower score does not replace a best; the new name is taken all the same.
    OnlineTables tables = store.Submit(Player("20240101000000002", "Bobby        ", 10), 9000);
    // Eve (0) and Fay (-40) get no place, leaving six ranked identities. Only five are shown, so
    // Dee's 100 drops off.
    EXPECT_EQ(Names(tables.top[0]),
              (std::vector<std::string>{"Bobby        =500", "Ann          =300", "Cid          =300",
                                        "Gus          =200", "Hal          =150"}));
    EXPECT_EQ(tables.players[0], 6);
    EXPECT_EQ(Names(tables.top[1]), (std::vector<std::string>{"Bobby        =70"}));
    // Bob's best keeps the time it was set (2000), not the time of the later, lower submission
    // that renamed him.
    EXPECT_EQ(tables.top[0][0].achieved, 2000);
    // No one submitted a score for the third difficulty.
    EXPECT_TRUE(tables.top[2].empty());

    // A higher score replaces Dee's best together with its count and its arrival time, lifting her
    // from unlisted to first.
    tables = store.Submit(Player("20240101000000004", "Dee          ", 900, 0, 17), 10000);
    EXPECT_EQ(tables.top[0][0].name, "Dee          ");
    EXPECT_EQ(tables.top[0][0].count, 17);
    EXPECT_EQ(tables.top[0][0].achieved, 10000);
}

TEST_F(ScoreStoreTest, TablesSurviveReopeningInWalMode) {
    {
        SqliteStore store(Path());
        store.Submit(Player("20240101000000001", "Ann          ", 300, 40), 1000);
    }
    SqliteStore reopened(Path());
    OnlineTables tables = reopened.Tables();
    ASSERT_EQ(tables.top[0].size(), 1u);
    EXPECT_EQ(tables.top[0][0].name, "Ann          ");
    EXPECT_EQ(tables.top[1][0].score, 40);
    // A separate plain connection checks that the file itself records WAL journaling, not just the
    // store's own connection.
    SqliteDatabase db(Path());
    SqliteStatement mode = db.Prepare("PRAGMA journal_mode");
    ASSERT_TRUE(mode.Step());
    EXPECT_EQ(mode.Text(0), "wal");
}

// A directory and a 4096-byte file that is not a database must both make the constructor throw
// instead of yielding a store.
TEST_F(ScoreStoreTest, AnUnusableFileIsAnError) {
    std::filesystem::create_directory(dir_ / "folder");
    EXPECT_THROW(SqliteStore((dir_ / "folder").string()), SqliteError);
    testing_support::WriteFile(dir_ / "junk", std::string(4096, 'x'));
    EXPECT_THROW(SqliteStore((dir_ / "junk").string()), SqliteError);
}

TEST(AnswerTextTest, TheGameReadsTheTablesFromIt) {
    OnlineTables tables;
    // 1 March 2024, 12:00 UTC.
    tables.top[0] = {{"Ann          ", 500, 3, 1709294400000}, {"A{b  c       ", 400, 2, 1709294400000}};
    tables.top[2] = {{"Zed          ", 70, 1, 0}};
    tables.players = {2, 0, 1};
    std::string text = AnswerText(tables);
    EXPECT_EQ(text.substr(0, 44), "OnlineScores{1{Ann{500{3{20240301{A b  c{400");
    // Stale values planted in the slots must be overwritten or cleared by the parser; the boards
    // start at slots 20, 40 and 60.
    yorv::online.names[21] = "old";
    yorv::online.scores[22] = 9;
    yorv::ManageOnline(rt::String(text));
    EXPECT_EQ(yorv::online.board, 1);
    EXPECT_EQ(yorv::online.names[20].ToUtf8(), "Ann");
    EXPECT_EQ(yorv::online.scores[20], 500);
    EXPECT_EQ(yorv::online.names[21].ToUtf8(), "A b  c");
    EXPECT_EQ(yorv::online.scores[21], 400);
    EXPECT_EQ(yorv::online.names[22].ToUtf8(), "");
    EXPECT_EQ(yorv::online.scores[22], 0);
    EXPECT_EQ(yorv::online.names[40].ToUtf8(), "");
    EXPECT_EQ(yorv::online.names[60].ToUtf8(), "Zed");
    EXPECT_EQ(yorv::online.scores[60], 70);
    EXPECT_EQ(yorv::online.names[64].ToUtf8(), "");
    // 1 + 3 x 22 fields.
    EXPECT_EQ(std::count(text.begin(), text.end(), '{'), 66);
}
