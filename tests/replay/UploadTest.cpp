// New best runs uploaded to a real listening socket on 127.0.0.1, signed with the player's key,
// and what the answer does to the pending file: gone after 200, 400, 403 or 413; sent again in the
// same session after 408, 429, 5xx or no answer; kept for the next start after anything else.
#include "replay/Upload.h"

#include <sodium.h>
#include <sys/stat.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "KeptRuns.h"
#include "LocalServer.h"
#include "ScriptedPeer.h"
#include "net/AsyncEvent.h"
#include "save/PlayerKey.h"
#include "save/ScoreExchange.h"
#include "sys/Platform.h"

namespace {

namespace fs = std::filesystem;
using keptruns::RunBytes;
using nettest::ReceivedRequest;
using nettest::ScriptedPeer;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Writes each byte as two lower-case hex digits, so a 32-byte public key becomes 64 characters;
// digits holds three chars because snprintf also writes a terminating zero.
std::string Hex(const unsigned char* bytes, size_t count) {
    std::string text;
    char digits[3];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        text += digits;
    }
    return text;
}

// The key pair the key file beside the record holds, made by libsodium from its seed.
struct FileKey {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
};
// Rebuilds the key pair from the seed that ReadKeyFileText finds in the key file's text. A missing
// seed is recorded as a test failure, and both keys are then left zeroed, as they are when
// sodium_init fails, so the signature checks that follow fail rather than crash.
FileKey ReadFileKey(const fs::path& file) {
    std::optional<std::array<std::uint8_t, 32>> seed = yorv::ReadKeyFileText(ReadFile(file));
    EXPECT_TRUE(seed.has_value()) << file;
    FileKey key{};
    if (sodium_init() < 0 || !seed) return key;
    crypto_sign_seed_keypair(key.publicKey, key.secretKey, seed->data());
    return key;
}

// Copies the bytes unchanged, zero bytes included, so a request body received as a string can be
// compared with the run's bytes.
std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The head of a signed upload of body, with the signature libsodium makes from the key file.
std::string ExpectedHead(const std::vector<std::uint8_t>& body, const fs::path& keyFile) {
    // The key is read from disk on every call, so the expected signature uses whatever key the
    // uploader made or found beside the record.
    FileKey key = ReadFileKey(keyFile);
    // The signed message is a fixed context line followed by the body, while only the bare body is
    // sent; a signature over the body alone, or under another context line, does not verify.
    std::vector<std::uint8_t> message = {'o', 'r', 'v', 'a', 'n', 'e', 'l', '-', 'r', 'u', 'n', '\n'};
    message.insert(message.end(), body.begin(), body.end());
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, message.data(), message.size(), key.secretKey);
    // Checks that the signature verifies under the public key before it is used as the expected
    // value.
    EXPECT_EQ(crypto_sign_verify_detached(signature, message.data(), message.size(), key.publicKey), 0);
    // The headers come in a fixed order, with a 64-digit key, a 128-digit signature and
    // Content-Length equal to the body's size in bytes.
    return "POST /api/replays HTTP/1.0\r\nHost: 127.0.0.1\r\nX-Orvanel-Key: " + Hex(key.publicKey, sizeof key.publicKey) +
           "\r\nX-Orvanel-Signature: " + Hex(signature, sizeof signature) +
           "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
}

// Builds on the kept-runs fixture and its temporary directory; SetUp sets canSend to 1, so uploads
// go out unless a test holds them back.
class UploadTest : public keptruns::KeptRunsTest {
protected:
    void SetUp() override {
        KeptRunsTest::SetUp();
        // canSend gates every upload: while it is 0, a queued run waits on disk and nothing is
        // posted.
        yorv::Exchange().canSend = 1;
    }
    fs::path KeyFile() const { return dir / "profile" / "game.state.key"; }
    // Polls as the game's update does until every upload has been answered or given up.
    static bool Settle() {
        // Zero async event sources means no upload is in flight or waiting for its next try; Poll
        // returns false if that state is never reached.
        return Poll([] { return asyncevent::CountAsyncEventSources() == 0; });
    }
    static bool Poll(const std::function<bool()>& done) { return nettest::PollUntil(done); }
    // A process of the game: a fresh uploader talking to server.
    static std::shared_ptr<replay::Uploader> StartUp(const std::string& server, replay::Backoff backoff = {}) {
        // The server address is set before the uploader is made, and each call gives a fresh
        // Uploader, as a new process of the game would have.
        yorv::Exchange().server = server;
        return std::make_shared<replay::Uploader>(backoff);
    }
};

TEST_F(UploadTest, NewBestIsPostedSignedAsItsExactBytesAfterTheScoreSubmission) {
    ScriptedPeer peer({ScriptedPeer::Answer(200)});
    yorv::Exchange().server = peer.Address();
    std::vector<std::uint8_t> run = RunBytes(2, 4321);
    // The run bytes contain a zero byte, so any path that treated them as a C string would cut the
    // body short.
    ASSERT_NE(Text(run).find('\0'), std::string::npos);  // binary through and through

    yorv::Exchange().canSend = 0;  // the score submission is in flight
    EXPECT_TRUE(replay::RunFinished(run, 2, 4321));
    EXPECT_TRUE(fs::exists(replay::PendingUploadFile(2)));
    // Fifty updates with canSend at 0 show that the run waits rather than being sent or dropped.
    for (int update = 0; update < 50; ++update) asyncevent::UpdateAsyncEvents();
    EXPECT_TRUE(peer.Requests().empty());
    yorv::Exchange().canSend = 1;  // its answer came
    ASSERT_TRUE(Settle());

    std::vector<ReceivedRequest> requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].head, ExpectedHead(run, KeyFile()));
    EXPECT_EQ(requests[0].body, Text(run));
    EXPECT_FALSE(fs::exists(replay::PendingUploadFile(2)));
    // The key file made for signing must be readable and writable by its owner only.
    struct stat info {};
    ASSERT_EQ(stat(KeyFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A run that does not beat it stays home.
    EXPECT_FALSE(replay::RunFinished(RunBytes(2, 1000), 2, 1000));
    // A run that does not beat the best is not queued, so after settling the peer still holds only
    // one request.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(peer.Requests().size(), 1u);
}

// The table covers the edges of each band: 599 still retries while 600 waits for the next start,
// and -1 and 0, given when there is no answer, retry as a 5xx does.
TEST(UploadOutcomeTest, StatusDecidesTheFateOfThePendingRun) {
    using enum replay::UploadOutcome;
    const std::pair<int, replay::UploadOutcome> cases[] = {
        {200, Settled},   {400, Settled},   {403, Settled},   {413, Settled},   {408, RetrySoon}, {429, RetrySoon},
        {500, RetrySoon}, {503, RetrySoon}, {599, RetrySoon}, {-1, RetrySoon},  {0, RetrySoon},   {201, NextStart},
        {202, NextStart}, {204, NextStart}, {301, NextStart}, {401, NextStart}, {404, NextStart}, {405, NextStart},
        {409, NextStart}, {600, NextStart}, {100, NextStart},
    };
    for (const auto& [status, outcome] : cases) EXPECT_EQ(replay::OutcomeOf(status), outcome) << status;
}

// Only plain digit strings are accepted; a value too large to hold is capped at one day, and
// dates, signs, fractions, units and the empty string give no value.
TEST(UploadOutcomeTest, RetryAfterIsWholeSecondsOnly) {
    using std::chrono::seconds;
    const std::pair<const char*, std::optional<seconds>> cases[] = {
        {"0", seconds(0)},
        {"1", seconds(1)},
        {"120", seconds(120)},
        {"99999999999999999999999999", seconds(24 * 3600)},  // capped, never overflowing
        {"", std::nullopt},
        {"-5", std::nullopt},
        {"1.5", std::nullopt},
        {"Wed, 21 Oct 2015 07:28:00 GMT", std::nullopt},
        {"12 s", std::nullopt},
    };
    for (const auto& [text, wait] : cases) EXPECT_EQ(replay::ParseRetryAfter(text), wait) << text;
}

struct AnswerCase {
    const char* name;
    std::vector<std::string> answers;  // to the first request, then to every later one
    // Whether the pending file still exists once the first answer has been handled.
    bool keptAfterFirst;
    size_t requests;  // in all, until the session has nothing more to send
    bool keptAtEnd;
};

// Makes gtest print only the case's name, not a dump of the struct, in failure messages.
void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

class UploadAnswerTest : public UploadTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(UploadAnswerTest, PendingFileFollowsTheAnswer) {
    ScriptedPeer peer(GetParam().answers);
    // Waits without Retry-After take 1 s; the ten minutes of the 429 case show its Retry-After is used.
    std::chrono::milliseconds first = GetParam().answers[0].find("Retry-After") != std::string::npos
                                          ? std::chrono::minutes(10)
                                          : std::chrono::seconds(1);
    // Each case gets a fresh uploader with the first wait chosen above.
    auto uploads = StartUp(peer.Address(), {first, std::chrono::minutes(10)});
    std::vector<std::uint8_t> run = RunBytes(1, 50);
    uploads->Queue(run, 1);
    // Waits until the first answer has been both received and handled, so the file check sees the
    // outcome of that answer and not a send in progress.
    ASSERT_TRUE(Poll([&] { return peer.Requests().size() == 1 && !uploads->Sending(); }));
    EXPECT_EQ(fs::exists(replay::PendingUploadFile(1)), GetParam().keptAfterFirst);

    // Settling then lets every retry run until the session has nothing more to send.
    ASSERT_TRUE(Settle());
    std::vector<ReceivedRequest> requests = peer.Requests();
    ASSERT_EQ(requests.size(), GetParam().requests);
    // Each retry sends the same bytes with the same headers and signature.
    for (const ReceivedRequest& request : requests) {
        EXPECT_EQ(request.head, ExpectedHead(run, KeyFile()));
        EXPECT_EQ(request.body, Text(run));
    }
    EXPECT_EQ(fs::exists(replay::PendingUploadFile(1)), GetParam().keptAtEnd);
}

// A 200 answer with a JSON body; the outcome follows the status, so 400 settles the run even
// though its body marks it invalid.
const std::string kOk = ScriptedPeer::Answer(200, "", R"({"valid":true})");

// Each case is named after its name field; for example BusyTwice answers 503, 503 and then 200,
// giving three requests, the file kept after the first answer and gone at the end.
INSTANTIATE_TEST_SUITE_P(
    Answers, UploadAnswerTest,
    testing::Values(AnswerCase{"Verdict200", {kOk}, false, 1, false},
                    AnswerCase{"Refused400", {ScriptedPeer::Answer(400, "", R"({"valid":false})")}, false, 1, false},
                    AnswerCase{"Forbidden403", {ScriptedPeer::Answer(403)}, false, 1, false},
                    AnswerCase{"TooLarge413", {ScriptedPeer::Answer(413)}, false, 1, false},
                    AnswerCase{"Accepted202", {ScriptedPeer::Answer(202)}, true, 1, true},
                    AnswerCase{"NotFound404", {ScriptedPeer::Answer(404)}, true, 1, true},
                    AnswerCase{"TooMany429", {ScriptedPeer::Answer(429, "Retry-After: 1\r\n"), kOk}, true, 2, false},
                    AnswerCase{"Timeout408", {ScriptedPeer::Answer(408), kOk}, true, 2, false},
                    AnswerCase{"Broken500", {ScriptedPeer::Answer(500), kOk}, true, 2, false},
                    AnswerCase{"Busy503", {ScriptedPeer::Answer(503), kOk}, true, 2, false},
                    AnswerCase{"NoAnswer", {"", kOk}, true, 2, false},
                    AnswerCase{"BusyTwice", {ScriptedPeer::Answer(503), ScriptedPeer::Answer(503), kOk}, true, 3,
                               false}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

TEST_F(UploadTest, RunLeftPendingGoesAgainAtTheNextStart) {
    std::vector<std::uint8_t> run = RunBytes(3, 999);
    {
        ScriptedPeer elsewhere({ScriptedPeer::Answer(404)});
        auto first = StartUp(elsewhere.Address());
        // Resume with nothing pending sends nothing; the 404 that follows the Queue leaves the
        // file for the next start.
        first->Resume();
        first->Queue(run, 3);
        ASSERT_TRUE(Settle());
        EXPECT_TRUE(fs::exists(replay::PendingUploadFile(3)));
    }
    {
        // 202 falls in the next-start band, so this start sends once and keeps the file.
        ScriptedPeer odd({ScriptedPeer::Answer(202)});
        auto next = StartUp(odd.Address());
        next->Resume();
        ASSERT_TRUE(Settle());
        // A second Resume in the same start sends nothing more.
        next->Resume();  // once per start-up
        ASSERT_TRUE(Settle());
        EXPECT_EQ(odd.Requests().size(), 1u);
        EXPECT_TRUE(fs::exists(replay::PendingUploadFile(3)));
    }

    // A third start that gets a 200 clears the pending file.
    ScriptedPeer peer({kOk});
    auto last = StartUp(peer.Address());
    last->Resume();
    ASSERT_TRUE(Settle());
    std::vector<ReceivedRequest> requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].head, ExpectedHead(run, KeyFile()));
    EXPECT_EQ(requests[0].body, Text(run));
    EXPECT_FALSE(fs::exists(replay::PendingUploadFile(3)));
}

// After a 503 the older run waits for its retry; queueing a newer best in the meantime means the
// retry carries the newer bytes, and no third request follows.
TEST_F(UploadTest, NewerBestTakesThePlaceOfOneWaitingToGoAgain) {
    ScriptedPeer peer({ScriptedPeer::Answer(503), kOk});
    // One-second waits keep the retry inside the time Settle polls.
    auto uploads = StartUp(peer.Address(), {std::chrono::seconds(1), std::chrono::seconds(1)});
    uploads->Queue(RunBytes(1, 50), 1);
    ASSERT_TRUE(Poll([&] { return peer.Requests().size() == 1 && !uploads->Sending(); }));
    std::vector<std::uint8_t> newer = RunBytes(1, 80);
    uploads->Queue(newer, 1);
    ASSERT_TRUE(Settle());
    std::vector<ReceivedRequest> requests = peer.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].body, Text(newer));
    EXPECT_FALSE(fs::exists(replay::PendingUploadFile(1)));
}

// Writing the pending file replaces a symbolic link at its path with a regular file and leaves the
// link's target unchanged.
TEST_F(UploadTest, APendingRunReplacesALinkPlantedInItsPlace) {
    ScriptedPeer peer({kOk});
    auto uploads = StartUp(peer.Address());
    fs::create_directories(replay::PendingUploadFile(2).parent_path());
    WriteFile(dir / "victim", "precious");
    fs::create_symlink(dir / "victim", replay::PendingUploadFile(2));
    std::vector<std::uint8_t> run = RunBytes(2, 70);
    // With sending held back, the pending file stays on disk after Queue and can be examined.
    yorv::Exchange().canSend = 0;  // kept waiting, so the file can be looked at
    uploads->Queue(run, 2);
    // symlink_status looks at the path itself, so a link still at the path would not count as a
    // regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(replay::PendingUploadFile(2))));
    EXPECT_EQ(keptruns::FileBytes(replay::PendingUploadFile(2)), run);
    yorv::Exchange().canSend = 1;
    ASSERT_TRUE(Settle());
    EXPECT_EQ(peer.Requests().size(), 1u);
    EXPECT_EQ(ReadFile(dir / "victim"), "precious");
}

// A damaged key file is named on standard error and left byte for byte as it was, and the upload
// still goes out without the key and signature headers.
TEST_F(UploadTest, DamagedKeyLeavesItUntouchedAndUploadsUnsigned) {
    ScriptedPeer peer({kOk});
    const std::string damaged = "orvanel-key 1\nnot hex at all\n";
    WriteFile(KeyFile(), damaged);
    auto uploads = StartUp(peer.Address());
    std::vector<std::uint8_t> run = RunBytes(1, 50);
    testing::internal::CaptureStderr();
    uploads->Queue(run, 1);
    ASSERT_TRUE(Settle());
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find(KeyFile().string()), std::string::npos) << errors;
    EXPECT_EQ(ReadFile(KeyFile()), damaged);
    std::vector<ReceivedRequest> requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].head, "POST /api/replays HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\n"
                                "Content-Length: " + std::to_string(run.size()) + "\r\n\r\n");
    EXPECT_EQ(requests[0].body, Text(run));
}

TEST_F(UploadTest, DamagedPendingFileIsDroppedAtStart) {
    ScriptedPeer peer({kOk});
    fs::create_directories(Replays());
    // The length of 18 is given so that the embedded zero bytes are written too.
    WriteFile(replay::PendingUploadFile(1), std::string("ORVREPLAY\0\0garbage", 18));
    auto uploads = StartUp(peer.Address());
    testing::internal::CaptureStderr();
    uploads->Resume();
    // Resume names the damaged file on standard error, removes it and sends nothing.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("pending-1.orvreplay"), std::string::npos);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(peer.Requests().empty());
    EXPECT_FALSE(fs::exists(replay::PendingUploadFile(1)));
}

}  // namespace
