// One table of submission sequences run through both stores, the SQLite file and PostgreSQL: the
// same tables, the same answer bytes for the game, the same ranks and player counts.
#include <gtest/gtest.h>

#include "AnswerText.h"
#include "GameRun.h"
#include "PostgresCluster.h"
#include "ScoreStore.h"

using namespace scoreserver;

namespace {

struct Step {
    const char* identity;
    const char* name;
    int easy;
    int normal = 0;
    int count = 0;
};

struct Case {
    const char* title;
    std::vector<Step> steps;                // the n-th arrives at kStart + n seconds
    std::vector<std::string> easy, normal;  // the top five as "name=score"
    std::array<int, kDifficulties> players;
};

constexpr std::int64_t kStart = 1709294400000;  // 1 March 2024, 12:00 UTC

const Case kCases[] = {
    {"ties rank by arrival, a lower score keeps the best and the latest name shows",
     {{"20240101000000001", "Ann          ", 300},
      {"20240101000000002", "Bob          ", 500, 70},
      {"20240101000000003", "Cid          ", 300},
      {"20240101000000004", "Dee          ", 100},
      {"20240101000000005", "Eve          ", 0},
      {"20240101000000006", "Fay          ", -40},
      {"20240101000000007", "Gus          ", 200},
      {"20240101000000008", "Hal          ", 150},
      {"20240101000000002", "Bobby        ", 10}},
     {"Bobby        =500", "Ann          =300", "Cid          =300", "Gus          =200", "Hal          =150"},
     {"Bobby        =70"},
     {6, 1, 0}},
    {"an identity that improves keeps one place and counts once",
     {{"20240101000000009", "Ivy          ", 10, 5, 1},
      {"20240101000000009", "Ivy          ", 20, 0, 2},
      {"20240101000000010", "Jo{ & \"<b>\\'x", 15},
      {"20240101000000009", "Ivy          ", 30, 4, 3}},
     {"Ivy          =30", "Jo{ & \"<b>\\'x=15"},
     {"Ivy          =5"},
     {2, 1, 0}},
    {"an equal score later does not move the earlier holder",
     {{"20240101000000011", "Kim          ", 300},
      {"20240101000000012", "Lou          ", 300},
      {"20240101000000011", "Kim          ", 300},
      {"20240101000000013", "Max          ", 301}},
     {"Max          =301", "Kim          =300", "Lou          =300"},
     {},
     {3, 0, 0}},
};

std::vector<std::string> Names(const std::vector<TableEntry>& entries) {
    std::vector<std::string> names;
    for (const TableEntry& e : entries) names.push_back(e.name + "=" + std::to_string(e.score));
    return names;
}

// Every rank Top gives is the rank Player gives for the same identity.
void ExpectConsistentRanks(ScoreStore& store) {
    for (int d = 1; d <= kDifficulties; ++d)
        for (const RankedEntry& entry : store.Top(d, 0, 100)) {
            std::optional<PlayerStanding> standing = store.Player(entry.identity);
            ASSERT_TRUE(standing && standing->best[static_cast<size_t>(d - 1)]) << entry.identity;
            EXPECT_EQ(standing->best[static_cast<size_t>(d - 1)]->rank, entry.rank) << entry.identity;
        }
}

}  // namespace

TEST(StoreTablesTest, BothStoresGiveTheSameTablesRanksAndCounts) {
    servertest::PostgresCluster cluster;
    ASSERT_EQ(cluster.Error(), "");
    testing_support::TempDir dir;
    int n = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.title);
        std::unique_ptr<ScoreStore> sqlite = OpenStore((dir / ("case" + std::to_string(++n) + ".sqlite")).string());
        std::unique_ptr<ScoreStore> postgres = OpenStore(cluster.NewDatabase());
        std::string answer[2];
        for (ScoreStore* store : {sqlite.get(), postgres.get()}) {
            SCOPED_TRACE(store->Location());
            OnlineTables tables;
            std::int64_t at = kStart;
            for (const Step& step : c.steps) {
                Submission s{step.identity, step.name, 1, {}};
                s.bests[0] = {step.easy, step.count};
                s.bests[1] = {step.normal, 0};
                tables = store->Submit(s, at += 1000);
            }
            EXPECT_EQ(Names(tables.top[0]), c.easy);
            EXPECT_EQ(Names(tables.top[1]), c.normal);
            EXPECT_TRUE(tables.top[2].empty());
            EXPECT_EQ(tables.players, c.players);
            EXPECT_EQ(AnswerText(store->Tables()), AnswerText(tables));
            answer[store == postgres.get()] = AnswerText(tables);
            ExpectConsistentRanks(*store);

            // Removing the leader moves everyone up and counts one player less.
            std::vector<RankedEntry> before = store->Top(1, 0, 100);
            ASSERT_FALSE(before.empty());
            EXPECT_TRUE(store->RemovePlayer(before[0].identity));
            EXPECT_FALSE(store->RemovePlayer(before[0].identity));
            EXPECT_FALSE(store->Player(before[0].identity));
            std::vector<RankedEntry> after = store->Top(1, 0, 100);
            ASSERT_EQ(after.size() + 1, before.size());
            EXPECT_EQ(after[0].identity, before[1].identity);
            EXPECT_EQ(after[0].rank, 1);
            EXPECT_EQ(store->Tables().players[0], c.players[0] - 1);
            ExpectConsistentRanks(*store);
        }
        EXPECT_EQ(answer[0], answer[1]);
    }
}
