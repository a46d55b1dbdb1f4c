// One table of submission sequences run through both stores, the SQLite file and PostgreSQL: the
// same tables, the same answer bytes for the game, the same ranks and player counts; and one of
// scores and uploaded replays: the same verified scores, with every score and verified ones only;
// and the same runs kept, counted and found again.
#include <gtest/gtest.h>

#include "AnswerText.h"
#include "GameRun.h"
#include "PostgresCluster.h"
#include "ScoreStore.h"

using namespace scoreserver;

namespace {

// One submission in a case: easy and normal become the best scores of the first two difficulties,
// and count goes beside the easy score only (the normal score is always sent with count 0). Fields
// left out default to 0, so a step written with three values submits 0 on normal.
struct Step {
    const char* identity;
    const char* name;
    int easy;
    int normal = 0;
    int count = 0;
};

// What the tables must hold once every step has been submitted. The players array is compared
// whole with OnlineTables::players, one count per difficulty. The counts show that scores of 0 or
// below are not ranked: the first case has eight identities but counts 6, because Eve (0) and Fay
// (-40) are left out.
struct Case {
    const char* title;
    std::vector<Step> steps;                // the n-th arrives at kStart + n seconds
    std::vector<std::string> easy, normal;  // the top five as "name=score"
    std::array<int, kDifficulties> players;
};

constexpr std::int64_t kStart = 1709294400000;  // 1 March 2024, 12:00 UTC

// Traced through the first case: Bob's identity sends 500 and later "Bobby" with 10, so it keeps
// 500 under the newer name. Ann and Cid tie at 300 and Ann arrived first, so she ranks above him.
// Dee's 100 falls below the top five, yet she is still among the 6 counted. Each case must rank at
// least two Easy players, because the removal check in the test reads before[1].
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

// Names keep their 13-character padding, so the expected strings carry the same trailing spaces.
std::vector<std::string> Names(const std::vector<TableEntry>& entries) {
    std::vector<std::string> names;
    for (const TableEntry& e : entries) names.push_back(e.name + "=" + std::to_string(e.score));
    return names;
}

// Every rank Top gives is the rank Player gives for the same identity.
void ExpectConsistentRanks(ScoreStore& store) {
    // Difficulties are numbered from 1 for Top, while best is indexed from 0, hence d - 1.
    for (int d = 1; d <= kDifficulties; ++d)
        for (const RankedEntry& entry : store.Top(d, 0, 100)) {
            std::optional<PlayerStanding> standing = store.Player(entry.identity);
            // ASSERT_TRUE returns from this void helper on failure, so a missing standing stops
            // the loop before the empty optional is dereferenced.
            ASSERT_TRUE(standing && standing->best[static_cast<size_t>(d - 1)]) << entry.identity;
            EXPECT_EQ(standing->best[static_cast<size_t>(d - 1)]->rank, entry.rank) << entry.identity;
        }
}

}  // namespace

// Every case gets a fresh SQLite file and a fresh PostgreSQL database, so no case sees rows left
// by an earlier one.
TEST(StoreTablesTest, BothStoresGiveTheSameTablesRanksAndCounts) {
    servertest::PostgresCluster cluster;
    // An empty Error() is the condition for the cluster being usable; the whole test stops
    // otherwise.
    ASSERT_EQ(cluster.Error(), "");
    testing_support::TempDir dir;
    int n = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.title);
        // The file name carries the case number, so each case opens a new file inside the same
        // temporary directory.
        std::unique_ptr<ScoreStore> sqlite = OpenStore((dir / ("case" + std::to_string(++n) + ".sqlite")).string());
        std::unique_ptr<ScoreStore> postgres = OpenStore(cluster.NewDatabase());
        // answer[0] holds the SQLite answer and answer[1] the PostgreSQL one; the index is the
        // bool computed when the answer is stored.
        std::string answer[2];
        for (ScoreStore* store : {sqlite.get(), postgres.get()}) {
            SCOPED_TRACE(store->Location());
            OnlineTables tables;
            // The first step arrives at kStart + 1000, because the time is advanced before each
            // Submit uses it.
            std::int64_t at = kStart;
            for (const Step& step : c.steps) {
                // The 1 is the version field, the one that SubmissionTest reads back as 1;
                // bests[2] stays default, so hard is never scored.
                Submission s{step.identity, step.name, 1, {}};
                s.bests[0] = {step.easy, step.count};
                s.bests[1] = {step.normal, 0};
                // Only the tables returned by the last Submit are checked; earlier ones are
                // overwritten.
                tables = store->Submit(s, at += 1000);
            }
            EXPECT_EQ(Names(tables.top[0]), c.easy);
            EXPECT_EQ(Names(tables.top[1]), c.normal);
            EXPECT_TRUE(tables.top[2].empty());
            EXPECT_EQ(tables.players, c.players);
            // A fresh read through Tables() must give the same answer bytes as the tables Submit
            // returned.
            EXPECT_EQ(AnswerText(store->Tables()), AnswerText(tables));
            answer[store == postgres.get()] = AnswerText(tables);
            ExpectConsistentRanks(*store);

            // Removing the leader moves everyone up and counts one player less.
            std::vector<RankedEntry> before = store->Top(1, 0, 100);
            ASSERT_FALSE(before.empty());
            EXPECT_TRUE(store->RemovePlayer(before[0].identity));
            // A second removal of the same identity finds nothing and returns false.
            EXPECT_FALSE(store->RemovePlayer(before[0].identity));
            EXPECT_FALSE(store->Player(before[0].identity));
            std::vector<RankedEntry> after = store->Top(1, 0, 100);
            ASSERT_EQ(after.size() + 1, before.size());
            // The former second place moves to rank 1, so ranks are recomputed from the remaining
            // rows and not kept with gaps.
            EXPECT_EQ(after[0].identity, before[1].identity);
            EXPECT_EQ(after[0].rank, 1);
            // Only the Easy count is checked; for an identity that also had a normal score, the
            // normal count would drop as well.
            EXPECT_EQ(store->Tables().players[0], c.players[0] - 1);
            ExpectConsistentRanks(*store);
        }
        // The two stores must agree byte for byte on what the game is sent.
        EXPECT_EQ(answer[0], answer[1]);
    }
}

namespace {

// A score submitted (replay empty) or a replay uploaded, the n-th at kStart + n seconds.
struct Event {
    const char* identity;
    int score;
    // An empty replay marks a plain score submission in the test loop; any text other than "valid"
    // or "invalid" is filed as OtherVersion by Upload.
    const char* replay = "";  // "valid", "invalid" or "other-version"
    // The fingerprint is built from this name, so two uploads sharing it count as the same run
    // whoever sends them.
    const char* input = "";   // runs with the same input name have the same fingerprint; "": its own
};

// The same events are read under both rankings: all lists every ranked score, verifiedOnly lists
// only those a valid replay backs. players gives the Easy count for each ranking in that order.
struct VerifiedCase {
    const char* title;
    std::vector<Event> events;
    std::vector<std::string> all, verifiedOnly;  // the Easy top five as "name=score", "+" when verified
    std::array<int, 2> players;                  // ranked with every score, with verified ones only
};

// In these cases the submitted name is the identity itself, so the rows name their owners
// directly.
const char* const kAnn = "20240101000000001";
const char* const kBob = "20240101000000002";
const char* const kCid = "20240101000000003";

// Traced through the fifth case: Ann claims 999999, which stays on top of the full table without a
// mark. Her valid 299 becomes her verified score. Her later valid 500 raises it. The 450 after
// that leaves 500 in place, so the verified-only table shows Ann at 500 and Cid at 400.
const VerifiedCase kVerifiedCases[] = {
    {"a replay verifies its score whether it comes after it or before it",
     {{kAnn, 300}, {kAnn, 300, "valid"}, {kBob, 500, "valid"}, {kBob, 500}, {kCid, 400}},
     {"20240101000000002=500+", "20240101000000003=400", "20240101000000001=300+"},
     {"20240101000000002=500+", "20240101000000001=300+"},
     {3, 2}},
    {"a higher claim leaves the best unverified; the verified score keeps its place",
     {{kAnn, 300}, {kAnn, 300, "valid"}, {kAnn, 900}, {kCid, 400, "valid"}, {kCid, 400}},
     {"20240101000000001=900", "20240101000000003=400+"},
     {"20240101000000003=400+", "20240101000000001=300+"},
     {2, 2}},
    {"the higher claim's own replay verifies it in turn",
     {{kAnn, 300}, {kAnn, 300, "valid"}, {kAnn, 900}, {kAnn, 900, "valid"}},
     {"20240101000000001=900+"},
     {"20240101000000001=900+"},
     {1, 1}},
    {"invalid runs, runs of another version and runs of a player without a score verify nothing",
     {{kAnn, 300}, {kAnn, 300, "invalid"}, {kAnn, 300, "other-version"}, {kBob, 200, "valid"}},
     {"20240101000000001=300"},
     {},
     {1, 0}},
    {"a valid run below a forged claim becomes the verified score, and a better one after it",
     {{kAnn, 999999}, {kAnn, 299, "valid"}, {kCid, 400}, {kCid, 400, "valid"}, {kAnn, 500, "valid"},
      {kAnn, 450, "valid"}},
     {"20240101000000001=999999", "20240101000000003=400+"},
     {"20240101000000001=500+", "20240101000000003=400+"},
     {2, 2}},
    {"a valid run above the claim raises the best to it",
     {{kAnn, 300}, {kAnn, 700, "valid"}, {kBob, 500}},
     {"20240101000000001=700+", "20240101000000002=500"},
     {"20240101000000001=700+"},
     {2, 1}},
    {"a run whose input another player uploaded first verifies nothing for the newcomer",
     {{kAnn, 300}, {kBob, 300}, {kAnn, 300, "valid", "ann's run"}, {kBob, 300, "valid", "ann's run"},
      {kAnn, 300, "valid", "ann's run"}},
     {"20240101000000001=300+", "20240101000000002=300"},
     {"20240101000000001=300+"},
     {2, 1}},
};

// Names are the identities, so the rows say whose they are.
std::vector<std::string> Rows(const std::vector<TableEntry>& entries) {
    std::vector<std::string> rows;
    for (const TableEntry& e : entries)
        rows.push_back(e.name + "=" + std::to_string(e.score) + (e.verified ? "+" : ""));
    return rows;
}

// The run text joins identity and arrival time, so each event gets its own bytes and bytes hash.
// Unless an input name is given, it also gets its own fingerprint.
UploadedReplay Upload(const Event& event, std::int64_t at, const std::string& client = "127.0.0.1") {
    std::string verdict = event.replay;
    std::string run = event.identity + std::string("@") + std::to_string(at);
    std::string input = *event.input ? event.input : run;
    // The file's bytes are any bytes; its hashes are text, as the server makes them.
    std::string bytes = std::string("run\0of\xff", 7) + run;
    // In field order: identity, difficulty 1, name, score, 600 (read back as updates), verdict,
    // empty reason, game version, received time, bytes, 60 (the count beside a verified score),
    // fingerprint, bytes hash and client address.
    UploadedReplay replay{event.identity, 1,  "Runner",           event.score,     600,   ReplayVerdict::Valid, "",
                          "1.0.0",        at, bytes,              60,              input + "'s print",
                          run + "'s hash", client};
    // Anything that is not "valid" is refused: "invalid" maps to Invalid, and every other text
    // maps to OtherVersion.
    if (verdict != "valid") {
        replay.verdict = verdict == "invalid" ? ReplayVerdict::Invalid : ReplayVerdict::OtherVersion;
        replay.reason = "not this score";
    }
    return replay;
}

}  // namespace

// Each location is opened a second time with Ranking::VerifiedOnly over the same data, so both
// rankings are read from what the one store wrote.
TEST(StoreTablesTest, BothStoresVerifyScoresByTheirReplaysAlike) {
    servertest::PostgresCluster cluster;
    ASSERT_EQ(cluster.Error(), "");
    testing_support::TempDir dir;
    int n = 0;
    for (const VerifiedCase& c : kVerifiedCases) {
        SCOPED_TRACE(c.title);
        std::string sqlitePath = (dir / ("verified" + std::to_string(++n) + ".sqlite")).string();
        std::string postgresUri = cluster.NewDatabase();
        for (const std::string& location : {sqlitePath, postgresUri}) {
            SCOPED_TRACE(location);
            std::unique_ptr<ScoreStore> store = OpenStore(location);
            std::int64_t at = kStart;
            // Only valid uploads not filed as copies are collected; their bytes must come back
            // unchanged at the end.
            std::vector<std::pair<std::int64_t, std::string>> valid;  // each valid run's id and bytes
            for (const Event& event : c.events) {
                at += 1000;
                if (*event.replay) {
                    UploadedReplay upload = Upload(event, at);
                    FiledReplay filed = store->AddReplay(upload);
                    // A copied valid run and any refused run must have no downloadable replay,
                    // which the else branch checks straight away.
                    if (upload.verdict == ReplayVerdict::Valid && !filed.copied)
                        valid.emplace_back(filed.id, upload.bytes);
                    else
                        EXPECT_FALSE(store->Replay(filed.id)) << "only valid runs of their own player are handed out";
                    continue;
                }
                // Each submission has count 1 on Easy and nothing on the other difficulties.
                Submission s{event.identity, event.identity, 1, {}};
                s.bests[0] = {event.score, 1};
                store->Submit(s, at);
            }
            EXPECT_EQ(Rows(store->Tables().top[0]), c.all);
            EXPECT_EQ(store->Tables().players[0], c.players[0]);
            std::unique_ptr<ScoreStore> verified = OpenStore(location, Ranking::VerifiedOnly);
            OnlineTables tables = verified->Tables();
            EXPECT_EQ(Rows(tables.top[0]), c.verifiedOnly);
            EXPECT_EQ(tables.players[0], c.players[1]);
            ExpectConsistentRanks(*store);
            ExpectConsistentRanks(*verified);
            // Every verified-only entry links to a replay that can be downloaded, carrying the
            // difficulty and name that Upload filed.
            for (const RankedEntry& entry : verified->Top(1, 0, 100)) {
                std::optional<ReplayDownload> run = verified->Replay(entry.replay);
                ASSERT_TRUE(run) << entry.identity;
                EXPECT_EQ(run->difficulty, 1);
                EXPECT_EQ(run->name, "Runner");
            }
            for (const auto& [id, bytes] : valid) {
                std::optional<ReplayDownload> run = store->Replay(id);
                ASSERT_TRUE(run);
                EXPECT_EQ(run->bytes, bytes);
            }
        }
    }
}

// The claim of 100 is submitted first, so the first upload, also 100, is the one that verifies it.
// The five lower valid runs verify nothing. The runs are received at kStart plus their score in
// milliseconds.
TEST(StoreTablesTest, EachPlayerKeepsTheVerifiedRunAndTheLatestFew) {
    servertest::PostgresCluster cluster;
    ASSERT_EQ(cluster.Error(), "");
    testing_support::TempDir dir;
    for (const std::string& location : {(dir / "kept.sqlite").string(), cluster.NewDatabase()}) {
        SCOPED_TRACE(location);
        std::unique_ptr<ScoreStore> store = OpenStore(location);
        Submission s{kAnn, "Ann          ", 1, {}};
        s.bests[0] = {100, 1};
        store->Submit(s, kStart);
        std::vector<std::int64_t> ids;
        for (int score : {100, 50, 60, 70, 80, 90})
            ids.push_back(store->AddReplay(Upload({kAnn, score, "valid"}, kStart + score)).id);
        // The one that verified the best, and the three latest.
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(store->Replay(ids[i]).has_value(), i == 0 || i >= ids.size() - kRecentReplays) << i;
        // The best is still verified even though several later runs were uploaded after the one
        // that verified it.
        EXPECT_TRUE(store->Player(kAnn)->best[0]->verified);

        // Removing the player takes its runs too.
        EXPECT_TRUE(store->RemovePlayer(kAnn));
        for (std::int64_t id : ids) EXPECT_FALSE(store->Replay(id));
        // A verified-only view opened afterwards counts nobody, so no verified score outlives the
        // removal.
        std::unique_ptr<ScoreStore> verified = OpenStore(location, Ranking::VerifiedOnly);
        EXPECT_EQ(verified->Tables().players[0], 0);
    }
}

TEST(StoreTablesTest, BothStoresKeepCountAndFindRunsAlike) {
    servertest::PostgresCluster cluster;
    ASSERT_EQ(cluster.Error(), "");
    testing_support::TempDir dir;
    for (const std::string& location : {(dir / "runs.sqlite").string(), cluster.NewDatabase()}) {
        SCOPED_TRACE(location);
        std::unique_ptr<ScoreStore> store = OpenStore(location);
        std::unique_ptr<ScoreStore> verifiedOnly = OpenStore(location, Ranking::VerifiedOnly);
        Submission claim{kAnn, "Ann          ", 1, {}};
        // The claimed count of 9999 is far from the run's 60, so the checks below can tell which
        // one is shown.
        claim.bests[0] = {300, 9999};
        store->Submit(claim, kStart);
        claim.identity = kBob;
        // Bob claims the same 300 at the same time, so his later upload of Ann's input has a
        // matching score.
        store->Submit(claim, kStart);

        // The count beside a verified score is the run's, not the claim's.
        UploadedReplay annRun = Upload({kAnn, 300, "valid", "ann's run"}, kStart + 1000);
        FiledReplay filed = store->AddReplay(annRun);
        // Ann's valid run of her own claimed score verifies her best and is not a copy.
        EXPECT_TRUE(filed.verifiedBest);
        EXPECT_FALSE(filed.copied);
        for (ScoreStore* ranked : {store.get(), verifiedOnly.get()}) {
            // All three ways of reading the table, under both rankings, show the run's count of 60
            // rather than the claimed 9999.
            EXPECT_EQ(ranked->Top(1, 0, 1).at(0).count, 60);
            EXPECT_EQ(ranked->Player(kAnn)->best[0]->count, 60);
            EXPECT_EQ(ranked->Tables().top[0].at(0).count, 60);
        }

        // Bob relabelled Ann's run: filed as a copy without its bytes, verifying nothing.
        UploadedReplay copy = Upload({kBob, 300, "valid", "ann's run"}, kStart + 2000, "127.0.0.2");
        FiledReplay copied = store->AddReplay(copy);
        EXPECT_TRUE(copied.copied);
        EXPECT_FALSE(copied.verifiedBest);
        EXPECT_FALSE(store->Replay(copied.id));
        EXPECT_FALSE(store->Player(kBob)->best[0]->verified);
        // The copy's bytes hash differs from Ann's because the run text includes Bob's identity
        // and time. It is found under its own verdict of Copied.
        std::optional<FiledVerdict> found = store->FindUpload(copy.bytesHash);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->id, copied.id);
        EXPECT_EQ(found->verdict, ReplayVerdict::Copied);
        EXPECT_EQ(found->reason, kCopiedReason);
        EXPECT_FALSE(found->verifiedBest);

        found = store->FindUpload(annRun.bytesHash);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->id, filed.id);
        EXPECT_EQ(found->identity, kAnn);
        EXPECT_EQ(found->difficulty, 1);
        EXPECT_EQ(found->verdict, ReplayVerdict::Valid);
        EXPECT_EQ(found->score, 300);
        EXPECT_EQ(found->updates, 600);
        EXPECT_TRUE(found->verifiedBest);
        // An unknown hash gives an empty optional.
        EXPECT_FALSE(store->FindUpload("no such hash"));

        // Invalid runs keep no bytes either; the bytes kept count per client address and day.
        UploadedReplay invalid = Upload({kCid, 300, "invalid"}, kStart + 3000);
        // A large invalid body shows that refused bytes add nothing to the kept total for
        // 127.0.0.1.
        invalid.bytes = std::string(100000, 'x');
        FiledReplay invalidFiled = store->AddReplay(invalid);
        EXPECT_EQ(store->FindUpload(invalid.bytesHash)->verdict, ReplayVerdict::Invalid);
        EXPECT_FALSE(store->Replay(invalidFiled.id));
        // Integer division puts kStart in one day, and kStart + kMillisPerDay lands exactly one
        // day later, so tomorrow's bytes are charged to day + 1 and not to day.
        std::int64_t day = kStart / kMillisPerDay;
        EXPECT_EQ(store->KeptBytes("127.0.0.1", day), static_cast<std::int64_t>(annRun.bytes.size()));
        EXPECT_EQ(store->KeptBytes("127.0.0.2", day), 0);
        UploadedReplay tomorrow = Upload({kAnn, 200, "valid"}, kStart + kMillisPerDay);
        store->AddReplay(tomorrow);
        EXPECT_EQ(store->KeptBytes("127.0.0.1", day + 1), static_cast<std::int64_t>(tomorrow.bytes.size()));
        EXPECT_EQ(store->KeptBytes("127.0.0.1", day), static_cast<std::int64_t>(annRun.bytes.size()));

        // Once Ann is removed, her run's input belongs to nobody.
        EXPECT_TRUE(store->RemovePlayer(kAnn));
        // A later received time and a new bytes hash keep this resend apart from the copy that
        // FindUpload already maps.
        copy.received += 1;
        copy.bytesHash += " again";
        FiledReplay second = store->AddReplay(copy);
        // With Ann gone, nobody else holds the fingerprint, so Bob's run verifies his own 300
        // claim and keeps its bytes.
        EXPECT_FALSE(second.copied);
        EXPECT_TRUE(second.verifiedBest);
        EXPECT_TRUE(store->Replay(second.id));
    }
}
