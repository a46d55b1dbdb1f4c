// The PostgreSQL store on its own: many connections submitting the same identities at once, a
// database restart under an open store, tables loaded with psql, tables from before the replays,
// and errors that name the database but not its password.
#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <thread>

#include "PostgresCluster.h"
#include "PostgresStore.h"

using namespace scoreserver;

TEST(PostgresStoreTest, ConnectionsSubmittingTheSameIdentitiesAtOnceCountEachOnceAndKeepTheBest) {
    servertest::PostgresCluster cluster;
    ASSERT_EQ(cluster.Error(), "");
    std::string uri = cluster.NewDatabase();
    constexpr int kConnections = 4, kIdentities = 30;
    std::vector<std::thread> threads;
    std::atomic<int> failures = 0;
    for (int c = 0; c < kConnections; ++c)
        threads.emplace_back([&, c] {
            try {
                PostgresStore store(uri);
                for (int i = 0; i < kIdentities; ++i) {
                    // Each identity arrives once through every connection with another score;
                    // even identities also play Normal.
                    Submission s{"2024010100000" + std::to_string(1000 + i), "Racer        ", 1, {}};
                    s.bests[0] = {100 * i + 10 * ((c + i) % kConnections) + 1, c};
                    s.bests[1] = {i % 2 == 0 ? 5 + c : 0, 0};
                    store.Submit(s, 1000 + c);
                }
            } catch (const StoreError& error) {
                ADD_FAILURE() << error.what();
                ++failures;
            }
        });
    for (std::thread& t : threads) t.join();
    ASSERT_EQ(failures, 0);
    PostgresStore store(uri);
    OnlineTables tables = store.Tables();
    EXPECT_EQ(tables.players[0], kIdentities);
    EXPECT_EQ(tables.players[1], kIdentities / 2);
    EXPECT_EQ(tables.players[2], 0);
    for (int i = 0; i < kIdentities; ++i) {
        std::optional<PlayerStanding> standing = store.Player("2024010100000" + std::to_string(1000 + i));
        ASSERT_TRUE(standing && standing->best[0]);
        EXPECT_EQ(standing->best[0]->score, 100 * i + 10 * (kConnections - 1) + 1);
        EXPECT_EQ(standing->best[0]->rank, kIdentities - i);
        EXPECT_EQ(standing->best[1].has_value(), i % 2 == 0);
    }
}

TEST(PostgresStoreTest, AStoreOutlivesARestartOfTheDatabase) {
    servertest::PostgresCluster cluster;
    ASSERT_EQ(cluster.Error(), "");
    PostgresStore store(cluster.NewDatabase());
    Submission s{"20240101000000001", "Ann          ", 1, {}};
    s.bests[0] = {300, 1};
    store.Submit(s, 1000);
    ASSERT_TRUE(cluster.Restart());
    s.bests[0] = {400, 2};
    OnlineTables tables = store.Submit(s, 2000);
    ASSERT_EQ(tables.top[0].size(), 1u);
    EXPECT_EQ(tables.top[0][0].score, 400);
    EXPECT_EQ(tables.players[0], 1);
    EXPECT_NO_THROW(store.Check());
}

TEST(PostgresStoreTest, TablesLoadedFromElsewhereAreCountedWhenTheCountsAreEmptied) {
    servertest::PostgresCluster cluster;
    ASSERT_EQ(cluster.Error(), "");
    std::string uri = cluster.NewDatabase();
    PostgresStore(uri).Check();
    // What a move from an SQLite file does with psql.
    std::unique_ptr<PGconn, decltype(&PQfinish)> psql(PQconnectdb(uri.c_str()), PQfinish);
    std::unique_ptr<PGresult, decltype(&PQclear)> loaded(
        PQexec(psql.get(),
               "INSERT INTO players SELECT lpad(i::text, 17, '0'), 'Moved        ' FROM generate_series(1, 40) i;"
               "INSERT INTO bests SELECT lpad(i::text, 17, '0'), 1 + i % 3, i, 0, i FROM generate_series(1, 40) i;"
               "DELETE FROM player_counts;"),
        PQclear);
    ASSERT_EQ(PQresultStatus(loaded.get()), PGRES_COMMAND_OK) << PQresultErrorMessage(loaded.get());
    PostgresStore store(uri);
    EXPECT_EQ(store.Tables().players, (std::array<int, kDifficulties>{13, 14, 13}));
    Submission s{"20240101000000001", "New          ", 1, {}};
    s.bests[2] = {1, 0};
    EXPECT_EQ(store.Submit(s, 1000).players, (std::array<int, kDifficulties>{13, 14, 14}));
}

TEST(PostgresStoreTest, ADatabaseFromBeforeTheReplaysKeepsItsScoresAndTakesRuns) {
    servertest::PostgresCluster cluster;
    ASSERT_EQ(cluster.Error(), "");
    std::string uri = cluster.NewDatabase();
    // The tables as the server made them before it kept replays.
    std::unique_ptr<PGconn, decltype(&PQfinish)> psql(PQconnectdb(uri.c_str()), PQfinish);
    std::unique_ptr<PGresult, decltype(&PQclear)> made(
        PQexec(psql.get(), R"sql(
            CREATE TABLE players(identity text PRIMARY KEY, name text NOT NULL);
            CREATE TABLE bests(identity text NOT NULL REFERENCES players(identity), difficulty integer NOT NULL,
                score integer NOT NULL, count integer NOT NULL, achieved bigint NOT NULL,
                PRIMARY KEY(identity, difficulty));
            CREATE INDEX bests_rank ON bests(difficulty, score DESC, achieved, identity);
            CREATE TABLE player_counts(difficulty integer NOT NULL, slot integer NOT NULL, players bigint NOT NULL,
                PRIMARY KEY(difficulty, slot));
            INSERT INTO players VALUES ('20240101000000001', 'Ann          '), ('20240101000000002', 'Bob          ');
            INSERT INTO bests VALUES ('20240101000000001', 1, 300, 1, 1000), ('20240101000000002', 1, 200, 1, 2000);
        )sql"),
        PQclear);
    ASSERT_EQ(PQresultStatus(made.get()), PGRES_COMMAND_OK) << PQresultErrorMessage(made.get());
    PostgresStore store(uri);
    EXPECT_EQ(store.Tables().players[0], 2);
    EXPECT_FALSE(store.Tables().top[0][0].verified);
    UploadedReplay run{"20240101000000002", 1, "Bob", 200, 600, ReplayVerdict::Valid, "", "1.0.0", 3000, "run",
                       1, "", "", ""};
    EXPECT_TRUE(store.AddReplay(run).verifiedBest);
    // A second server finds the tables up to date.
    PostgresStore verified(uri, Ranking::VerifiedOnly);
    OnlineTables tables = verified.Tables();
    EXPECT_EQ(tables.players[0], 1);
    ASSERT_EQ(tables.top[0].size(), 1u);
    EXPECT_EQ(tables.top[0][0].name, "Bob          ");
}

TEST(PostgresStoreTest, ErrorsNameTheDatabaseButNeverThePassword) {
    EXPECT_EQ(PostgresLocation("postgresql://ann:secret@db.example:5433/scores?sslmode=require"),
              "postgresql://ann@db.example:5433/scores");
    EXPECT_EQ(PostgresLocation("postgresql:///scores?host=/run/postgresql&password=secret"),
              "postgresql:///scores?host=/run/postgresql");
    // Nothing listens on port 1 of the loopback address.
    for (std::string uri : {"postgresql://ann:secret@127.0.0.1:1/scores", "postgres://ann:secret@127.0.0.1:1/scores"}) {
        try {
            OpenStore(uri);
            ADD_FAILURE() << "opened " << uri;
        } catch (const StoreError& error) {
            std::string what = error.what();
            EXPECT_NE(what.find("postgresql://ann@127.0.0.1:1/scores"), std::string::npos) << what;
            EXPECT_EQ(what.find("secret"), std::string::npos) << what;
        }
    }
    try {
        OpenStore("postgresql://ann:secret@127.0.0.1/scores?colour=blue");
        ADD_FAILURE() << "opened a URI with an unknown parameter";
    } catch (const StoreError& error) {
        EXPECT_NE(std::string(error.what()).find("colour"), std::string::npos) << error.what();
        EXPECT_EQ(std::string(error.what()).find("secret"), std::string::npos) << error.what();
    }
}
