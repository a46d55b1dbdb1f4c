// Players' signing keys against the real server, on both stores: once an identity is bound to a
// key, unsigned requests and requests signed by another key change nothing of it, old claims
// cannot be sent again, and the binding outlives a restart but not the player's removal. A
// downloaded run names no player and still plays in the real game.
#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>

#include "Clients.h"
#include "GameRun.h"
#include "GameSubmission.h"
#include "PostgresCluster.h"
#include "RecordedRun.h"
#include "ServerProcess.h"
#include "Signatures.h"
#include "Sqlite.h"
#include "SqliteStore.h"
#include "replay/ReplayFile.h"

using namespace servertest;
using nlohmann::json;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Two distinct identities. kOther is used just once, to show that an identity nobody has signed
// for stays open to any key.
const std::string kPlayer = "20240101101010123";
const std::string kOther = "20240202202020456";

// sodium_bin2hex writes two lowercase hex digits per byte plus a terminating NUL, so the buffer is
// sized 2n+1. The NUL is popped afterwards, leaving exactly 2n digits.
std::string Hex(std::span<const unsigned char> bytes) {
    std::string hex(bytes.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
    hex.pop_back();
    return hex;
}

// A player's key pair, made from a seed as the game makes it.
class Key {
public:
    // Every seed byte is seedByte, so each seed value always gives the same key pair. Key(1) and
    // Key(2) are therefore fixed, distinct players, and any Key(1) matches owner_.
    explicit Key(unsigned char seedByte) {
        std::array<unsigned char, crypto_sign_SEEDBYTES> seed;
        seed.fill(seedByte);
        crypto_sign_seed_keypair(public_.data(), secret_.data(), seed.data());
    }
    std::string PublicHex() const { return Hex(public_); }
    // The signed message is the context followed directly by the body. A signature made under
    // kRunContext therefore does not verify as a claim, and the reverse also holds; the tests rely
    // on this in "a run's signature" and "a claim's signature".
    std::string SignatureHex(std::string_view context, std::string_view body) const {
        std::string message = std::string(context) + std::string(body);
        std::array<unsigned char, crypto_sign_BYTES> signature;
        crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                             message.size(), secret_.data());
        return Hex(signature);
    }
    // The two header lines of a request whose body is signed under context.
    std::string Headers(std::string_view context, std::string_view body) const {
        // Each header line ends in CRLF, so Post can append the blank line that ends the head.
        return "X-Orvanel-Key: " + PublicHex() + "\r\nX-Orvanel-Signature: " + SignatureHex(context, body) + "\r\n";
    }

private:
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_;
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_;
};

// A claim is a decimal time, a newline, then the query the classic game sends. ClaimBody(1000,
// kPlayer, "Player       ", 200) gives "1000\nGame=0514&Score=" followed by GameScore's output.
// The time orders the claims of one bound identity.
std::string ClaimBody(std::int64_t time, const std::string& identity, const std::string& name, int easy) {
    return std::to_string(time) + "\nGame=0514&Score=" + GameScore(identity, name, easy);
}

// Content-Length comes from body.size(). Headers must be empty or end in CRLF, because the CRLF
// added here is the blank line that ends the head. Empty headers make an unsigned request.
std::string Post(const std::string& path, const std::string& headers, const std::string& body) {
    return "POST " + path + " HTTP/1.0\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + headers + "\r\n" +
           body;
}

// Claims go to /api/claims, signed under kClaimContext over exactly the bytes that are sent.
std::string SignedClaim(const Key& key, const std::string& body) {
    return Post("/api/claims", key.Headers(scoreserver::kClaimContext, body), body);
}

// Runs go to /api/replays, signed under kRunContext over the raw replay bytes.
std::string SignedUpload(const Key& key, const std::string& bytes) {
    return Post("/api/replays", key.Headers(scoreserver::kRunContext, bytes), bytes);
}

// The unsigned request of an old game, for the same Score value that a claim would carry.
std::string Classic(const std::string& identity, const std::string& name, int easy) {
    return GameRequest(GameScore(identity, name, easy));
}

// Passing allow_exceptions=false makes a body that is not JSON yield a discarded value instead of
// throwing. The following checks then fail instead of aborting the test.
json Get(int port, const std::string& path) {
    return json::parse(BodyOf(Exchange(port, "GET " + path + " HTTP/1.0\r\n\r\n")), nullptr, false);
}

// The identity's name and Easy score as the JSON interface shows them.
std::pair<std::string, int> Standing(int port, const std::string& identity) {
    // An unknown player, or one without bests, reads as {"", 0}. bests[0] is the Easy entry. Names
    // come back without the trailing spaces of the 13-character form that is sent.
    json player = Get(port, "/api/player/" + identity);
    if (!player.contains("name") || player["bests"].empty()) return {"", 0};
    return {player["name"], player["bests"][0]["score"]};
}

// A view over the string's own bytes, with no copy; it is valid only while text is alive and
// unchanged.
std::span<const std::uint8_t> AsBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Every TEST_P below runs once per store, named by the generator at the suite's instantiation.
enum class Store { Sqlite, Postgres };

class SignedIdentityTest : public testing::TestWithParam<Store> {
protected:
    // SQLite needs only a file path inside the temporary directory. Postgres needs a running
    // cluster and a new database. The ASSERTs end the test before its body when either step fails.
    void SetUp() override {
        if (GetParam() == Store::Sqlite) {
            database_ = (dir_ / "scores.sqlite").string();
            return;
        }
        cluster_ = std::make_unique<PostgresCluster>();
        ASSERT_EQ(cluster_->Error(), "");
        database_ = cluster_->NewDatabase();
        ASSERT_NE(database_, "");
    }

    // Each call starts a new process on the same database_, so a second Start sees what the first
    // stored. ASSERT_* cannot be used in a function that returns a value, so an unreported port is
    // only an EXPECT failure, and the log is attached.
    std::unique_ptr<ServerProcess> Start(const std::string& log) {
        auto server = std::make_unique<ServerProcess>(database_, dir_ / log);
        EXPECT_GT(server->Port(), 0) << ReadFile(dir_ / log);
        return server;
    }

    TempDir dir_;
    std::unique_ptr<PostgresCluster> cluster_;
    std::string database_;
    // Seeds 1 and 2: owner_ binds identities in the tests, and thief_ tries to take them over.
    const Key owner_{1};
    const Key thief_{2};
};

}  // namespace

TEST_P(SignedIdentityTest, ABoundPlayerChangesOnlyThroughNewerClaimsSignedByItsKey) {
    std::unique_ptr<ServerProcess> server = Start("server.log");
    int port = server->Port();
    // Never signed: open to the classic request, as for every old game.
    ASSERT_EQ(StatusOf(Exchange(port, Classic(kPlayer, "Player       ", 100))), 200);
    EXPECT_EQ(Standing(port, kPlayer), (std::pair<std::string, int>{"Player", 100}));

    // Time 1000 is the first claim, so accepting it binds kPlayer to owner_'s key.
    std::string first = ClaimBody(1000, kPlayer, "Player       ", 200);
    std::string claimed = Exchange(port, SignedClaim(owner_, first));
    ASSERT_EQ(StatusOf(claimed), 200) << claimed;
    // A claim is answered with the same game-format tables the classic request gets, not with
    // JSON.
    EXPECT_TRUE(BodyOf(claimed).starts_with("OnlineScores{1{Player{200{")) << claimed;
    EXPECT_NE(claimed.find("\r\nContent-Type: text/plain; charset=us-ascii\r\n"), std::string::npos);

    // Unsigned, a rename and a forged score are answered with the tables as they stand.
    for (const auto& [name, score] : {std::pair{"Thief        ", 999999}, std::pair{"Thief        ", 1}}) {
        std::string forged = Exchange(port, Classic(kPlayer, name, score));
        EXPECT_EQ(StatusOf(forged), 200) << forged;
        EXPECT_EQ(BodyOf(forged), BodyOf(claimed));
    }
    // Even a newer time (5000) signed by another key is refused.
    std::string other = Exchange(port, SignedClaim(thief_, ClaimBody(5000, kPlayer, "Thief        ", 999999)));
    EXPECT_EQ(StatusOf(other), 403) << other;
    EXPECT_EQ(Standing(port, kPlayer), (std::pair<std::string, int>{"Player", 200}));

    // Time 2000 is accepted after the refused 5000. A refused claim therefore does not advance the
    // identity's last time.
    std::string renamed = Exchange(port, SignedClaim(owner_, ClaimBody(2000, kPlayer, "Renamed      ", 300)));
    EXPECT_EQ(StatusOf(renamed), 200) << renamed;
    // Sent again, an older claim or the same one would undo what came after it.
    for (int64_t time : {1000, 2000}) {
        SCOPED_TRACE(time);
        std::string again = Exchange(port, SignedClaim(owner_, ClaimBody(time, kPlayer, "Player       ", 200)));
        EXPECT_EQ(StatusOf(again), 409) << again;
        std::string reason = BodyOf(again);
        EXPECT_EQ(std::count(reason.begin(), reason.end(), '\n'), 1) << again;
    }
    // Resending the very first request, byte for byte, is refused in the same way.
    EXPECT_EQ(StatusOf(Exchange(port, SignedClaim(owner_, first))), 409);
    EXPECT_EQ(Standing(port, kPlayer), (std::pair<std::string, int>{"Renamed", 300}));

    // Hex of either case.
    std::string upper = ClaimBody(3000, kPlayer, "Upper        ", 300);
    // Uppercasing the whole head also turns the header names and both hex values to upper case.
    // Acceptance shows that names match without regard to case and that hex digits may be upper
    // case. Time 3000 is newer than 2000.
    std::string headers = owner_.Headers(scoreserver::kClaimContext, upper);
    std::transform(headers.begin(), headers.end(), headers.begin(), [](char c) { return std::toupper(c); });
    EXPECT_EQ(StatusOf(Exchange(port, Post("/api/claims", headers, upper))), 200);
    EXPECT_EQ(Standing(port, kPlayer), (std::pair<std::string, int>{"Upper", 300}));
    // An identity that never signed is still anyone's to claim.
    EXPECT_EQ(StatusOf(Exchange(port, SignedClaim(thief_, ClaimBody(1, kOther, "Other        ", 5)))), 200);
    // The server is stopped first, so the log is read only after the process has ended.
    server->Stop();
    std::string log = ReadFile(dir_ / "server.log");
    EXPECT_NE(log.find("identity " + kPlayer + ": unsigned for an identity bound to a key, nothing changed"),
              std::string::npos)
        << log;
}

TEST_P(SignedIdentityTest, MalformedOrBadlySignedClaimsAreRefusedAndBindNothing) {
    std::unique_ptr<ServerProcess> server = Start("server.log");
    int port = server->Port();
    const std::string name = "Thief        ";
    // The claim that the malformed cases are built around. query is that claim without its time,
    // and it starts with the newline.
    std::string body = ClaimBody(1000, kPlayer, name, 999);
    std::string query = "\nGame=0514&Score=" + GameScore(kPlayer, name, 1);
    const std::string end = "\r\n";
    std::string key = "X-Orvanel-Key: " + thief_.PublicHex() + "\r\n";
    // A valid signature of body by thief_, reused below next to broken or missing keys.
    std::string signature = "X-Orvanel-Signature: " + thief_.SignatureHex(scoreserver::kClaimContext, body) + "\r\n";
    auto signedBody = [&](const std::string& text) { return SignedClaim(thief_, text); };
    const struct {
        const char* title;
        std::string request;
    } cases[] = {
        {"unsigned", Post("/api/claims", "", body)},
        {"a key alone", Post("/api/claims", key, body)},
        {"a signature alone", Post("/api/claims", signature, body)},
        {"a key that is no hex", Post("/api/claims", "X-Orvanel-Key: " + std::string(64, 'g') + end + signature, body)},
        {"a short key", Post("/api/claims", "X-Orvanel-Key: " + thief_.PublicHex().substr(1) + end + signature, body)},
        {"a short signature", Post("/api/claims", key + "X-Orvanel-Signature: " + std::string(126, 'a') + end, body)},
        {"the signature of another body", Post("/api/claims", key + signature, ClaimBody(1000, kPlayer, name, 9999))},
        {"a run's signature", Post("/api/claims", thief_.Headers(scoreserver::kRunContext, body), body)},
        {"no time", signedBody(query)},
        {"no line end", signedBody("1000")},
        {"a time that is no number", signedBody("10a0" + query)},
        {"a time of 20 digits", signedBody(std::string(20, '1') + query)},
        {"a time past 64 bits", signedBody("9999999999999999999" + query)},
        {"another game", signedBody("1000\nGame=0515&Score=" + GameScore(kPlayer, name, 1))},
        {"a Score that is none", signedBody("1000\nGame=0514&Score=nonsense")},
    };
    // Every case must be refused with 400, including the one with no headers at all.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        std::string response = Exchange(port, c.request);
        EXPECT_EQ(StatusOf(response), 400) << response;
    }
    // A claim is small: one longer than a request head is not even read.
    std::string padded = body + std::string(8192, ' ');
    EXPECT_EQ(StatusOf(Exchange(port, Post("/api/claims", thief_.Headers(scoreserver::kClaimContext, padded), padded))),
              413);
    // None of the refused requests created the player.
    EXPECT_EQ(Get(port, "/api/player/" + kPlayer)["error"], "no such player");
    // None of them bound the identity to the thief's key.
    EXPECT_EQ(StatusOf(Exchange(port, SignedClaim(owner_, ClaimBody(1, kPlayer, "Player       ", 10)))), 200);
    EXPECT_EQ(StatusOf(Exchange(port, SignedClaim(thief_, ClaimBody(2, kPlayer, "Thief        ", 20)))), 403);
    // Only POST.
    std::string got = Exchange(port, "GET /api/claims HTTP/1.0\r\n\r\n");
    EXPECT_EQ(StatusOf(got), 405);
    EXPECT_NE(got.find("\r\nAllow: POST\r\n"), std::string::npos) << got;
}

TEST_P(SignedIdentityTest, RunsOfABoundPlayerMustBeSignedByItsKeyAndDownloadWithoutIdentity) {
    const RecordedRun& run = TheRecordedRun();
    ASSERT_EQ(run.error, "");
    std::unique_ptr<ServerProcess> server = Start("server.log");
    int port = server->Port();
    // The classic request first creates the player with the run's identity and score, so the
    // upload backs a score that already exists.
    ASSERT_EQ(StatusOf(Exchange(port, Classic(run.identity, "Runner       ", run.score))), 200);

    // This signed upload is what binds run.identity to owner_'s key, as checked after the
    // refusals.
    std::string response = Exchange(port, SignedUpload(owner_, run.bytes));
    ASSERT_EQ(StatusOf(response), 200) << response;
    json verdict = json::parse(BodyOf(response));
    EXPECT_EQ(verdict["valid"], true);
    EXPECT_EQ(verdict["verified"], true);
    std::int64_t stored = verdict["replay"];

    const struct {
        const char* title;
        std::string request;
        int status;
        const char* reason;  // a part of it
    } refused[] = {
        {"unsigned", Post("/api/replays", "", run.bytes), 403, "must be signed by the player's key"},
        {"signed by another key", SignedUpload(thief_, run.bytes), 403, "must be signed by the player's key"},
        {"a signature of other bytes",
         Post("/api/replays", owner_.Headers(scoreserver::kRunContext, run.bytes + "x"), run.bytes), 400,
         "does not verify"},
        {"a claim's signature", Post("/api/replays", owner_.Headers(scoreserver::kClaimContext, run.bytes), run.bytes),
         400, "does not verify"},
        {"a key alone", Post("/api/replays", "X-Orvanel-Key: " + owner_.PublicHex() + "\r\n", run.bytes), 400,
         "without"},
        {"a signature that is no hex",
         Post("/api/replays", "X-Orvanel-Key: " + owner_.PublicHex() + "\r\nX-Orvanel-Signature: xyz\r\n", run.bytes),
         400, "hex"},
    };
    // Each refusal is JSON with valid false and no replay id, so nothing was filed.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.title);
        std::string answer = Exchange(port, c.request);
        EXPECT_EQ(StatusOf(answer), c.status) << answer;
        json refusal = json::parse(BodyOf(answer), nullptr, false);
        EXPECT_EQ(refusal["valid"], false);
        EXPECT_FALSE(refusal.contains("replay"));
        EXPECT_NE(refusal["reason"].get<std::string>().find(c.reason), std::string::npos) << refusal;
    }
    // Nothing was stored in between: the same bytes sent again are answered from the run filed
    // last with them, which is still the first.
    response = Exchange(port, SignedUpload(owner_, run.bytes));
    ASSERT_EQ(StatusOf(response), 200) << response;
    EXPECT_EQ(json::parse(BodyOf(response))["replay"], stored);
    // The upload bound the identity: the classic request changes nothing of it any more.
    Exchange(port, Classic(run.identity, "Thief        ", 999999));
    EXPECT_EQ(Standing(port, run.identity), (std::pair<std::string, int>{"Runner", run.score}));

    // Only the first 300 characters are printed on failure, because the body is binary.
    std::string download = Exchange(port, "GET /api/replays/" + std::to_string(stored) + " HTTP/1.0\r\n\r\n");
    ASSERT_EQ(StatusOf(download), 200) << download.substr(0, 300);
    std::string shared = BodyOf(download);
    // The download is exactly WithoutIdentity of the upload: both identity fields are zero, and
    // the score is kept.
    EXPECT_EQ(shared, WithoutIdentity(run.bytes));
    replay::DecodedHeader header = replay::DecodeHeader(AsBytes(shared));
    ASSERT_TRUE(header.header) << header.error;
    EXPECT_EQ(header.header->idA, 0);
    EXPECT_EQ(header.header->idB, 0);
    EXPECT_EQ(header.header->score, run.score);
    // Sent back, it names no player.
    std::string again = Exchange(port, SignedUpload(thief_, shared));
    EXPECT_EQ(StatusOf(again), 400) << again;
    // Neither the tables nor the page name an identity.
    std::string tables = BodyOf(Exchange(port, "GET /api/scores?difficulty=1 HTTP/1.0\r\n\r\n"));
    std::string page = BodyOf(Exchange(port, "GET / HTTP/1.0\r\n\r\n"));
    for (const std::string& text : {tables, page}) EXPECT_EQ(text.find(run.identity), std::string::npos) << text;
}

TEST_P(SignedIdentityTest, TheBindingOutlivesARestartButNotThePlayersRemoval) {
    {
        // The inner scope destroys the first server before the second starts on the same database.
        std::unique_ptr<ServerProcess> server = Start("first.log");
        std::string claim = SignedClaim(owner_, ClaimBody(1000, kPlayer, "Owner        ", 500));
        ASSERT_EQ(StatusOf(Exchange(server->Port(), claim)), 200);
        // Stop returning 0 means a clean exit after SIGTERM.
        EXPECT_EQ(server->Stop(), 0);
    }
    std::unique_ptr<ServerProcess> server = Start("second.log");
    int port = server->Port();
    // The response is ignored, and the standing checked below shows that it changed nothing.
    Exchange(port, Classic(kPlayer, "Thief        ", 999999));
    EXPECT_EQ(StatusOf(Exchange(port, SignedClaim(thief_, ClaimBody(2000, kPlayer, "Thief        ", 9)))), 403);
    // The stored last time (1000) survived the restart, so the same claim is stale.
    EXPECT_EQ(StatusOf(Exchange(port, SignedClaim(owner_, ClaimBody(1000, kPlayer, "Owner        ", 500)))), 409);
    EXPECT_EQ(Standing(port, kPlayer), (std::pair<std::string, int>{"Owner", 500}));

    std::string output;
    // The admin command runs as a separate process against the database while the server keeps
    // serving.
    EXPECT_EQ(RunServerCommand({"admin", "remove-player", kPlayer, "--db", database_}, output), 0) << output;
    // Gone with its key: open again, to the classic request and to the first key that signs.
    EXPECT_EQ(StatusOf(Exchange(port, Classic(kPlayer, "Newcomer     ", 50))), 200);
    EXPECT_EQ(Standing(port, kPlayer), (std::pair<std::string, int>{"Newcomer", 50}));
    EXPECT_EQ(StatusOf(Exchange(port, SignedClaim(thief_, ClaimBody(1, kPlayer, "Newcomer     ", 60)))), 200);
    // Now owner_ is the foreign key, even with a newer time (3000).
    EXPECT_EQ(StatusOf(Exchange(port, SignedClaim(owner_, ClaimBody(3000, kPlayer, "Owner        ", 70)))), 403);
}

INSTANTIATE_TEST_SUITE_P(BothStores, SignedIdentityTest, testing::Values(Store::Sqlite, Store::Postgres),
                         [](const testing::TestParamInfo<Store>& info) {
                             return info.param == Store::Sqlite ? "Sqlite" : "Postgres";
                         });

TEST(SignedClaimLimitTest, ClaimsAndClassicSubmissionsShareOneLimitPerAddress) {
    TempDir dir;
    // With rate 1 and burst 2, an address gets two requests before it is limited.
    ServerProcess server(dir / "scores.sqlite", dir / "server.log", {"--rate", "1", "--burst", "2"});
    ASSERT_GT(server.Port(), 0) << ReadFile(dir / "server.log");
    // Same seed as owner_ in the fixture, so the same key pair.
    Key key(1);
    const struct {
        const char* from;
        std::string request;
        int status;
    } cases[] = {
        {"127.0.0.2", Classic(kPlayer, "Player       ", 10), 200},
        {"127.0.0.2", SignedClaim(key, ClaimBody(1, kPlayer, "Player       ", 20)), 200},
        {"127.0.0.2", SignedClaim(key, ClaimBody(2, kPlayer, "Player       ", 30)), 429},
        {"127.0.0.2", Classic(kPlayer, "Player       ", 40), 429},
        {"127.0.0.3", SignedClaim(key, ClaimBody(3, kPlayer, "Player       ", 50)), 200},
    };
    for (const auto& c : cases) {
        std::string response = ExchangeFrom(c.from, server.Port(), c.request);
        EXPECT_EQ(StatusOf(response), c.status) << c.from << "\n" << response;
    }
    server.Stop();
    // The access log line names the address, the request line and the 429 status.
    EXPECT_NE(ReadFile(dir / "server.log").find(" 127.0.0.2 \"POST /api/claims HTTP/1.0\" 429 "), std::string::npos);
}

// The same scripted viewing is played for the original file and the stripped one, each in its own
// directory with a fixed clock. The screenshot bytes must match.
TEST(SharedRunTest, ARunWithoutIdentityPlaysInTheGameAsTheOriginalDoes) {
    const RecordedRun& run = TheRecordedRun();
    ASSERT_EQ(run.error, "");
    const std::string shared = WithoutIdentity(run.bytes);
    ASSERT_FALSE(shared.empty());
    std::string screens[2];
    int n = 0;
    for (const std::string* file : {&run.bytes, &shared}) {
        TempDir dir;
        WriteFile(dir / "run.orvreplay", *file);
        WriteFile(dir / "watch.script", "400 screenshot watched.png\n");
        testing_support::GameRun watched = testing_support::RunGame(
            {"--fixed-clock", "--replay", "run.orvreplay", "--script", "watch.script"}, dir.Path(), 120);
        EXPECT_EQ(watched.status, 0) << watched.output;
        ASSERT_TRUE(std::filesystem::exists(dir / "watched.png")) << watched.output;
        screens[n++] = ReadFile(dir / "watched.png");
    }
    // The two PNG files are compared byte for byte.
    EXPECT_TRUE(screens[0] == screens[1]) << "the run without identity plays differently";
}

TEST(SharedRunTest, AFileThatCannotBeReadHasNoShareableForm) {
    const RecordedRun& run = TheRecordedRun();
    ASSERT_EQ(run.error, "");
    std::string flipped = run.bytes;
    // One bit flipped in the middle damages the file without changing its length.
    flipped[flipped.size() / 2] ^= 0x20;
    // Empty input, plain text, a truncated header and the damaged file all yield an empty result.
    for (const std::string& bad : {std::string(), std::string("not a replay"), run.bytes.substr(0, 40), flipped})
        EXPECT_TRUE(WithoutIdentity(bad).empty()) << bad.size();
}

// A current file is made, then stripped of the key table, the kept-run tables, the index and the
// later replay columns, and marked as version 1. Reopening it must add them back.
TEST(SignedIdentityStoreTest, AFileOfTheVersionBeforeKeysGetsTheirTable) {
    TempDir dir;
    std::string path = (dir / "old.sqlite").string();
    {
        scoreserver::SqliteStore store(path);
    }
    {
        scoreserver::SqliteDatabase db(path);
        // What the file held before keys, and before the bounds on kept runs that came after them.
        db.Execute(
            "DROP TABLE player_keys; DROP TABLE run_prints; DROP TABLE kept_bytes; DROP INDEX replays_bytes; "
            "ALTER TABLE replays DROP COLUMN awards; ALTER TABLE replays DROP COLUMN size; "
            "ALTER TABLE replays DROP COLUMN bytes_hash; ALTER TABLE replays DROP COLUMN client; "
            "PRAGMA user_version = 1;");
    }
    scoreserver::SqliteStore store(path);
    using scoreserver::KeyCheck, scoreserver::Signer;
    // The sequence shows the rules. An unbound identity is Open. The first signer binds it.
    // Unsigned is then Bound. An equal time (5) is Stale. Another key is OtherKey. The bound key
    // with no time is Accepted.
    EXPECT_EQ(store.CheckKey(kPlayer, std::nullopt), KeyCheck::Open);
    EXPECT_EQ(store.CheckKey(kPlayer, Signer{std::string(64, 'a'), 5}), KeyCheck::Accepted);
    EXPECT_EQ(store.CheckKey(kPlayer, std::nullopt), KeyCheck::Bound);
    EXPECT_EQ(store.CheckKey(kPlayer, Signer{std::string(64, 'a'), 5}), KeyCheck::Stale);
    EXPECT_EQ(store.CheckKey(kPlayer, Signer{std::string(64, 'b'), 6}), KeyCheck::OtherKey);
    EXPECT_EQ(store.CheckKey(kPlayer, Signer{std::string(64, 'a'), std::nullopt}), KeyCheck::Accepted);
}
