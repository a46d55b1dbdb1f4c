// The bytes the game writes and sends must never change by accident: players' save files and the
// score server both read them. The fixtures were written by the game itself: a record before and
// after the scripted four-hit run on Normal, and the score request it sends (at start-up and again
// after the run, the sixth play), each time after the signed claim of the same query.
#include <gtest/gtest.h>

#include <sodium.h>

#include <array>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "GameRun.h"
#include "LocalServer.h"
#include "ScriptedPeer.h"
#include "io/Files.h"
#include "net/AsyncEvent.h"
#include "sys/Platform.h"
#include "RunScripts.h"
#include "kit/State.h"
#include "save/PlayerKey.h"
#include "save/SaveRecord.h"
#include "save/ScoreExchange.h"
#include "save/Scrambler.h"

using namespace yorv;
using testing_support::ReadFile;

namespace {

// Reads a whole fixture file from the directory named by ORV_SAVE_FIXTURES.
std::string Fixture(const std::string& name) { return ReadFile(std::string(ORV_SAVE_FIXTURES) + "/" + name); }

// The Score value of a request line.
std::string ScoreParameter(const std::string& request) {
    // The 7 skips the length of "&Score=". The value then runs up to the first space after it,
    // which in a request line is the space before the HTTP version.
    size_t start = request.find("&Score=") + 7;
    return request.substr(start, request.find(' ', start) - start);
}

}  // namespace

// The scrambler table is built from the keyword and the game number, so both are set before the
// record is installed and the score text is scrambled.
TEST(SaveGoldenTest, RecordAndRequestTextsAreBuiltAsBefore) {
    SetGameNumber(514);
    SetKeyword(kScoreKeyword);
    flow.allowName = 1;
    std::string before = Fixture("before-run.tavrenstate");
    InstallRecord(rt::String::FromUtf8(before));
    EXPECT_EQ(BuildRecord().ToUtf8(), before);
    // The steps run in the order the score server undoes in reverse: build the text, scramble it,
    // then replace unsafe characters with escape codes.
    EXPECT_EQ(EscapeScoreText(Scramble(ScoreText(0))).ToUtf8(), ScoreParameter(Fixture("request.txt")));
}

TEST(SaveGoldenTest, ARunWritesAndSendsTheSameBytes) {
    // The lock keeps appends from separate handler calls from overlapping while the game runs.
    std::mutex mutex;
    std::vector<std::string> requests;
    nettest::LocalServer server([&](nettest::Connection& c) {
        std::string request = c.ReadRequest();
        {
            std::lock_guard lock(mutex);
            requests.push_back(request);
        }
        // Each connection gets a 200 and a tables answer holding one entry.
        c.Send("HTTP/1.0 200 OK\r\n\r\nOnlineScores{1{Someone{100{x{y");
    });
    testing_support::TempDir dir;
    testing_support::WriteFile(dir / ".tavrenstate", Fixture("before-run.tavrenstate"));
    testing_support::WriteFile(dir / "run.txt", testing_support::FourHitsScript());
    testing_support::GameRun run =
        testing_support::RunGame({"--fixed-clock", "--start", "2", "--script", (dir / "run.txt").string(), "--frames",
                                  "1200", "--score-server", "127.0.0.1:" + std::to_string(server.Port())},
                                 dir.Path(), 120);
    server.Stop();
    ASSERT_EQ(run.status, 0) << run.output;
    // Using == inside EXPECT_TRUE reports only a failure on mismatch, without printing both full
    // records.
    EXPECT_TRUE(ReadFile(dir / ".tavrenstate") == Fixture("after-run.tavrenstate"));
    // Each classic request follows its signed claim.
    std::string expected = Fixture("request.txt");
    // There are two sends, one at start-up and one after the run, and each is a claim followed by
    // the classic request. So even indices are claims and odd indices are classic requests.
    ASSERT_EQ(requests.size(), 4u);
    for (size_t i = 0; i < requests.size(); i += 2)
        EXPECT_TRUE(requests[i].starts_with("POST /api/claims HTTP/1.0\r\n")) << requests[i];
    EXPECT_EQ(requests[1], expected);
    EXPECT_EQ(requests[3], expected);
}

namespace {

// The golden record's player asking for the tables, with a key beside the record in dir.
class SignedExchangeTest : public testing::Test {
protected:
    // sodium_init must succeed before any other libsodium call. Putting the state file in the
    // temporary directory makes the key file "game.state.key" sit beside it, where the tests read
    // or overwrite it.
    void SetUp() override {
        ASSERT_GE(sodium_init(), 0);
        io::SetStateFile((dir / "game.state").string());
        SetGameNumber(514);
        SetKeyword(kScoreKeyword);
        flow.allowName = 1;
        InstallRecord(rt::String::FromUtf8(Fixture("before-run.tavrenstate")));
        Exchange().canSend = 1;
    }
    // Sends the scores to peer and waits until the classic request is answered.
    static std::vector<nettest::ReceivedRequest> Exchanged(nettest::ScriptedPeer& peer) {
        Exchange().server = peer.Address();
        Exchange().SendScores(0);
        EXPECT_TRUE(nettest::PollUntil([] { return Exchange().webQueue == 2 && Exchange().canSend == 1; }));
        EXPECT_TRUE(nettest::PollUntil([] { return asyncevent::CountAsyncEventSources() == 0; }));
        return peer.Requests();
    }

    testing_support::TempDir dir;
};

// sodium_bin2hex writes 2 × count digits plus a terminating NUL, hence the +1 in the buffer size
// and the pop_back. For example, a 32-byte key gives 64 characters.
std::string Hex(const unsigned char* bytes, size_t count) {
    std::string text(count * 2 + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), bytes, count);
    text.pop_back();
    return text;
}

// The body "OnlineScores{1{Someone{100{x{y{z" is 12 + 2 + 8 + 4 + 2 + 2 + 2 = 32 bytes, which
// matches the Content-Length.
const std::string kTables = "HTTP/1.0 200 OK\r\nContent-Length: 32\r\n\r\nOnlineScores{1{Someone{100{x{y{z";

}  // namespace

TEST_F(SignedExchangeTest, SignedClaimOfTheSameQueryGoesBeforeTheGoldenRequest) {
    nettest::ScriptedPeer peer({kTables});
    using namespace std::chrono;
    // The times in milliseconds read before and after the exchange bracket the time the claim must
    // carry.
    auto since1970 = [] { return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count(); };
    long long before = since1970();
    std::vector<nettest::ReceivedRequest> requests = Exchanged(peer);
    long long after = since1970();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].head, Fixture("request.txt"));
    EXPECT_EQ(requests[1].body, "");

    // The body: the time of sending, then the query of the classic request line byte for byte.
    std::string golden = Fixture("request.txt");
    // The 17 is the length of "GET //Scores.php?". The query runs from there up to " HTTP/1.0".
    std::string query = golden.substr(17, golden.find(" HTTP/1.0") - 17);
    ASSERT_TRUE(query.starts_with("Game=0514&Score=")) << query;
    const std::string& body = requests[0].body;
    size_t newline = body.find('\n');
    ASSERT_NE(newline, std::string::npos);
    // Converting back and comparing the text rejects forms that stoll would still accept, such as
    // leading zeros, a plus sign or trailing characters.
    long long time = std::stoll(body.substr(0, newline));
    EXPECT_EQ(body.substr(0, newline), std::to_string(time));
    EXPECT_GE(time, before);
    EXPECT_LE(time, after);
    EXPECT_EQ(body.substr(newline + 1), query);

    // The head, with the key file's public key and the signature libsodium makes with it.
    std::optional<std::array<std::uint8_t, 32>> seed = ReadKeyFileText(ReadFile(dir / "game.state.key"));
    ASSERT_TRUE(seed.has_value());
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_seed_keypair(publicKey, secretKey, seed->data());
    // The signed message is the "orvanel-claim\n" prefix followed by the body. Ed25519 signatures
    // are deterministic, so signing it again must give the very bytes the game sent.
    std::string message = "orvanel-claim\n" + body;
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         secretKey);
    // The whole head is compared byte for byte, including the header order and a Content-Length
    // equal to the body's size.
    EXPECT_EQ(requests[0].head, "POST /api/claims HTTP/1.0\r\nHost: 127.0.0.1\r\nX-Orvanel-Key: " +
                                    Hex(publicKey, sizeof publicKey) +
                                    "\r\nX-Orvanel-Signature: " + Hex(signature, sizeof signature) +
                                    "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n");
    EXPECT_EQ(crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(message.data()),
                                          message.size(), publicKey),
              0);
    // The tables answer that follows the classic request is what sets online.board to 1.
    EXPECT_EQ(online.board, 1);
}

// Each claim answer is tried in turn, with the tables answer scripted second. stderr is captured
// and discarded so error output from failed claims stays quiet.
TEST_F(SignedExchangeTest, FailingClaimNeverStopsTheGoldenRequest) {
    const std::pair<const char*, std::string> claimAnswers[] = {
        {"old server", "HTTP/1.0 404 Not Found\r\n\r\n"},
        {"method not allowed", "HTTP/1.0 405 Method Not Allowed\r\n\r\n"},
        {"refused", "HTTP/1.0 403 Forbidden\r\n\r\nanother key"},
        {"stale", "HTTP/1.0 409 Conflict\r\n\r\nolder claim"},
        {"no answer", ""},
        {"garbage", "\x01\x02 nonsense\r\n\r\n"},
    };
    // SetUp runs once for the whole loop, so every case starts from the state the previous one
    // left. A fresh peer per case keeps the recorded requests separate.
    for (const auto& [name, answer] : claimAnswers) {
        nettest::ScriptedPeer peer({answer, kTables});
        testing::internal::CaptureStderr();
        std::vector<nettest::ReceivedRequest> requests = Exchanged(peer);
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(requests.size(), 2u) << name;
        EXPECT_TRUE(requests[0].head.starts_with("POST /api/claims ")) << name;
        EXPECT_EQ(requests[1].head, Fixture("request.txt")) << name;
    }
}

TEST_F(SignedExchangeTest, WithoutAUsableKeyOnlyTheGoldenRequestGoes) {
    // A key file holding only its first line has no seed to read.
    testing_support::WriteFile(dir / "game.state.key", "orvanel-key 1\n");
    nettest::ScriptedPeer peer({kTables});
    testing::internal::CaptureStderr();
    std::vector<nettest::ReceivedRequest> requests = Exchanged(peer);
    // The error written to stderr names the key file.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("game.state.key"), std::string::npos);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].head, Fixture("request.txt"));
    // An unusable key file is left exactly as it was, not replaced.
    EXPECT_EQ(ReadFile(dir / "game.state.key"), "orvanel-key 1\n");
}
