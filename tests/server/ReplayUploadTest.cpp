// Uploaded replays against the real server, with a run the real game recorded: a valid run marks
// its score verified whichever arrives first and downloads as it came but for its identity; with
// --require-verified a forged score holds no place, and a forged claim neither freezes the
// verified score nor lends it its count; tampered, foreign and unreadable files verify nothing and
// keep no bytes; a run relabelled for another player verifies nothing for them; an address past
// its day's quota waits; uploads still arriving take bounded memory; a full disk fails the health
// check and passes.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <span>
#include <vector>

#include "Clients.h"
#include "GameRun.h"
#include "GameSubmission.h"
#include "RecordedRun.h"
#include "ServerProcess.h"
#include "Sqlite.h"
#include "SqliteStore.h"
#include "replay/ReplayFile.h"

using namespace servertest;
using nlohmann::json;
using testing_support::ReadFile;

namespace {

const std::string kForger = "20240101000000999";

// The file with its last four bytes made the CRC-32 (as zlib computes it) of all before them,
// little-endian.
std::string WithChecksum(std::string bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> made{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            made[n] = c;
        }
        return made;
    }();
    std::uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i + 4 < bytes.size(); ++i)
        crc = table[(crc ^ static_cast<std::uint8_t>(bytes[i])) & 0xff] ^ (crc >> 8);
    crc ^= 0xffffffffu;
    for (size_t b = 0; b < 4; ++b) bytes[bytes.size() - 4 + b] = static_cast<char>(crc >> (8 * b));
    return bytes;
}

class ReplayUploadTest : public testing::Test {
protected:
    void SetUp() override {
        const RecordedRun& run = TheRecordedRun();
        ASSERT_EQ(run.error, "");
        ASSERT_GT(run.score, 0);
    }

    static const RecordedRun& Run() { return TheRecordedRun(); }

    // The game's score submission; the answer's body.
    static std::string Submit(int port, const std::string& identity, int easy) {
        std::string response = Exchange(port, GameRequest(GameScore(identity, "Runner       ", easy)));
        EXPECT_EQ(StatusOf(response), 200) << response;
        return BodyOf(response);
    }

    static int SubmitStatus(int port) {
        return StatusOf(Exchange(port, GameRequest(GameScore(kForger, "Runner       ", 1))));
    }

    static json Get(int port, const std::string& path) {
        std::string response = Exchange(port, "GET " + path + " HTTP/1.0\r\n\r\n");
        return json::parse(BodyOf(response), nullptr, false);
    }

    // The upload's status and its verdict.
    static std::pair<int, json> Upload(int port, const std::string& bytes) {
        std::string response = UploadRun(port, bytes);
        return {StatusOf(response), json::parse(BodyOf(response), nullptr, false)};
    }

    static replay::Recording Decoded() {
        const std::string& bytes = Run().bytes;
        return *replay::Decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())).recording;
    }

    static std::string Encoded(const replay::Recording& recording) {
        std::vector<std::uint8_t> bytes = replay::Encode(recording);
        return {bytes.begin(), bytes.end()};
    }

    std::unique_ptr<ServerProcess> Start(const std::string& name, const std::vector<std::string>& extra = {}) {
        auto server = std::make_unique<ServerProcess>(dir_ / (name + ".sqlite"), dir_ / (name + ".log"), extra);
        EXPECT_GT(server->Port(), 0) << ReadFile(dir_ / (name + ".log"));
        return server;
    }

    testing_support::TempDir dir_;
};

}  // namespace

TEST_F(ReplayUploadTest, AValidRunVerifiesItsScoreWhicheverComesFirstAndDownloadsAsItCame) {
    for (bool scoreFirst : {true, false}) {
        SCOPED_TRACE(scoreFirst ? "score, then run" : "run, then score");
        std::unique_ptr<ServerProcess> server = Start(scoreFirst ? "score-first" : "run-first");
        int port = server->Port();
        if (scoreFirst) Submit(port, Run().identity, Run().score);
        auto [status, verdict] = Upload(port, Run().bytes);
        ASSERT_EQ(status, 200) << verdict;
        EXPECT_EQ(verdict["valid"], true);
        EXPECT_EQ(verdict["difficulty"], 1);
        EXPECT_EQ(verdict["score"], Run().score);
        EXPECT_EQ(verdict["reason"], "");
        EXPECT_EQ(verdict["verified"], scoreFirst);
        if (!scoreFirst) Submit(port, Run().identity, Run().score);

        json table = Get(port, "/api/scores?difficulty=1");
        ASSERT_EQ(table["entries"].size(), 1u) << table;
        EXPECT_EQ(table["entries"][0]["verified"], true);
        EXPECT_EQ(table["entries"][0]["replay"], verdict["replay"]);
        EXPECT_EQ(Get(port, "/api/player/" + Run().identity)["bests"][0]["verified"], true);

        std::string download = Exchange(port, "GET /api/replays/" + verdict["replay"].dump() + " HTTP/1.0\r\n\r\n");
        EXPECT_EQ(StatusOf(download), 200);
        EXPECT_EQ(BodyOf(download), WithoutIdentity(Run().bytes)) << "the run as it came, naming no player";
        EXPECT_NE(download.find("\r\nContent-Type: application/octet-stream\r\n"), std::string::npos) << download;
        EXPECT_NE(download.find("\r\nContent-Disposition: attachment; filename=\"Enter_Name-easy.orvreplay\"\r\n"),
                  std::string::npos)
            << download.substr(0, 400);

        // A higher claim without its run is not verified.
        Submit(port, Run().identity, Run().score + 1000);
        table = Get(port, "/api/scores?difficulty=1");
        EXPECT_EQ(table["entries"][0]["verified"], false) << table;
        EXPECT_FALSE(table["entries"][0].contains("replay"));
    }
}

TEST_F(ReplayUploadTest, WithRequireVerifiedAForgedScoreHoldsNoPlace) {
    std::unique_ptr<ServerProcess> server = Start("verified", {"--require-verified"});
    int port = server->Port();
    std::string answer = Submit(port, kForger, 999999);
    EXPECT_EQ(answer.find("999999"), std::string::npos) << answer;
    EXPECT_TRUE(answer.starts_with("OnlineScores{1{{{{{")) << answer;
    Submit(port, Run().identity, Run().score);
    ASSERT_EQ(Upload(port, Run().bytes).first, 200);
    // The verified run holds the first place in the game's table and the JSON; the forged claim
    // holds none, not even when its player asks for it.
    answer = Submit(port, kForger, 999999);
    EXPECT_TRUE(answer.starts_with("OnlineScores{1{Runner{" + std::to_string(Run().score) + "{")) << answer;
    EXPECT_EQ(answer.find("999999"), std::string::npos) << answer;
    json table = Get(port, "/api/scores?difficulty=1");
    EXPECT_EQ(table["players"], 1);
    ASSERT_EQ(table["entries"].size(), 1u) << table;
    EXPECT_EQ(table["entries"][0]["score"], Run().score);
    EXPECT_EQ(Get(port, "/api/player/" + kForger)["bests"], json::array());
    // A higher claim by the verified player leaves its verified score in place.
    Submit(port, Run().identity, Run().score + 5000);
    EXPECT_EQ(Get(port, "/api/scores?difficulty=1")["entries"][0]["score"], Run().score);
}

TEST_F(ReplayUploadTest, TamperedForeignAndUnreadableRunsVerifyNothing) {
    std::unique_ptr<ServerProcess> server = Start("tampered");
    int port = server->Port();
    Submit(port, Run().identity, Run().score);

    replay::Recording claim = Decoded();
    claim.header.score += 1000;
    replay::Recording steered = Decoded();
    for (replay::InputEvent& event : steered.events)
        if (event.kind == replay::InputKind::Key && event.data == 39) event.data = 40;  // right becomes down
    replay::Recording foreign = Decoded();
    foreign.header.gameVersion = "0.9.0";
    std::string flipped = Run().bytes;
    flipped[flipped.size() / 2] ^= 0x20;
    const struct {
        const char* title;
        std::string bytes;
        int status;
        const char* reason;  // a part of it
    } cases[] = {
        {"a score the run does not reach", Encoded(claim), 200, "not the"},
        {"other input", Encoded(steered), 200, ""},
        {"another game version", Encoded(foreign), 200, "0.9.0"},
        {"a flipped byte", flipped, 400, ""},
        {"no replay at all", "GET / HTTP/1.0\r\n\r\n", 400, "not a replay"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto [status, verdict] = Upload(port, c.bytes);
        EXPECT_EQ(status, c.status) << verdict;
        EXPECT_EQ(verdict["valid"], false);
        EXPECT_EQ(verdict["verified"], false);
        EXPECT_NE(verdict["reason"], "");
        EXPECT_NE(verdict["reason"].get<std::string>().find(c.reason), std::string::npos) << verdict;
        EXPECT_EQ(verdict.contains("replay"), c.status == 200) << "stored only when read";
    }
    EXPECT_EQ(Get(port, "/api/scores?difficulty=1")["entries"][0]["verified"], false);

    scoreserver::SqliteDatabase db((dir_ / "tampered.sqlite").string());
    scoreserver::SqliteStatement stored =
        db.Prepare("SELECT verdict, identity, length(bytes), size FROM replays ORDER BY id");
    std::vector<std::string> verdicts;
    while (stored.Step()) {
        verdicts.push_back(stored.Text(0));
        EXPECT_EQ(stored.Text(1), Run().identity);
        EXPECT_EQ(stored.Integer(2), 0) << "a run that verifies nothing keeps no bytes";
        EXPECT_GT(stored.Integer(3), 0);
    }
    EXPECT_EQ(verdicts, (std::vector<std::string>{"invalid", "invalid", "other-version"}));

    std::string metrics = BodyOf(Exchange(port, "GET /metrics HTTP/1.0\r\n\r\n"));
    for (const char* line : {"orvanel_verifications_total{verdict=\"invalid\"} 2\n",
                             "orvanel_verifications_total{verdict=\"other_version\"} 1\n",
                             "orvanel_verifications_total{verdict=\"unreadable\"} 2\n",
                             "orvanel_verifications_total{verdict=\"valid\"} 0\n"})
        EXPECT_NE(metrics.find(line), std::string::npos) << line << metrics;
}

TEST_F(ReplayUploadTest, UploadsWithoutALengthOrPastTheCapAreRefused) {
    std::unique_ptr<ServerProcess> server = Start("refused");
    const std::pair<std::string, int> requests[] = {
        {"POST /api/replays HTTP/1.0\r\n\r\n" + Run().bytes, 411},
        {"POST /api/replays HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n", 411},
        {"POST /api/replays HTTP/1.0\r\nContent-Length: 4194305\r\n\r\n", 413},
        {"POST /api/replays HTTP/1.0\r\nContent-Length: -1\r\n\r\n", 400},
        {"GET /api/replays HTTP/1.0\r\n\r\n", 405},
        {"POST /Scores.php HTTP/1.0\r\nContent-Length: 2\r\n\r\nhi", 405},
        {"GET /api/replays/1 HTTP/1.0\r\n\r\n", 404},
        {"GET /api/replays/x1 HTTP/1.0\r\n\r\n", 400},
    };
    for (const auto& [request, status] : requests)
        EXPECT_EQ(StatusOf(Exchange(server->Port(), request)), status) << request.substr(0, 60);
    // A client announcing its body waits for the go-ahead, and gets its verdict.
    Client client(server->Port());
    ASSERT_TRUE(client.Connected());
    client.Send("POST /api/replays HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: " +
                std::to_string(Run().bytes.size()) + "\r\n\r\n");
    EXPECT_EQ(client.ReadSome(), "HTTP/1.1 100 Continue\r\n\r\n");
    client.Send(Run().bytes);
    EXPECT_EQ(StatusOf(client.ReadAll()), 200);
}

TEST_F(ReplayUploadTest, UploadsStillArrivingHoldTheirMemoryAndAreDroppedWhenTheyStall) {
    std::unique_ptr<ServerProcess> server = Start("held", {"--timeout", "2"});
    int port = server->Port();
    const std::string head = "POST /api/replays HTTP/1.0\r\nContent-Length: 4194304\r\n\r\n";
    // Sixteen uploads of the largest size, each stalled after its first byte, hold the 64 MiB that
    // bodies may take: no other upload fits beside them.
    std::vector<std::unique_ptr<Client>> stalled;
    for (int i = 0; i < 16; ++i) {
        stalled.push_back(std::make_unique<Client>(port));
        stalled.back()->Send(head + "x");
    }
    std::string refused = UploadRun(port, Run().bytes);
    EXPECT_EQ(StatusOf(refused), 503) << refused;
    EXPECT_NE(refused.find("\r\nRetry-After: "), std::string::npos) << refused;
    EXPECT_EQ(SubmitStatus(port), 200) << "submissions need no body";
    // The stalled ones run out of time and give their memory back.
    for (auto& client : stalled) EXPECT_EQ(StatusOf(client->ReadAll()), 408);
    EXPECT_EQ(Upload(port, Run().bytes).first, 200);
}

TEST_F(ReplayUploadTest, ARunRelabelledForAnotherPlayerVerifiesNothingForThem) {
    std::unique_ptr<ServerProcess> server = Start("relabelled");
    int port = server->Port();
    Submit(port, Run().identity, Run().score);
    auto [status, original] = Upload(port, Run().bytes);
    ASSERT_EQ(status, 200) << original;
    EXPECT_EQ(original["verified"], true);

    // The forger rewrites the identity in the downloaded run and claims its score.
    replay::Recording relabelled = Decoded();
    relabelled.header.idA = 20240101;
    relabelled.header.idB = 999;
    Submit(port, kForger, Run().score);
    auto [copyStatus, copy] = Upload(port, Encoded(relabelled));
    EXPECT_EQ(copyStatus, 200) << copy;
    EXPECT_EQ(copy["valid"], true);
    EXPECT_EQ(copy["verified"], false);
    EXPECT_EQ(copy["reason"], "the run was first uploaded by another player");
    EXPECT_EQ(Get(port, "/api/player/" + kForger)["bests"][0]["verified"], false);
    EXPECT_EQ(Get(port, "/api/player/" + Run().identity)["bests"][0]["verified"], true);
    ASSERT_TRUE(copy.contains("replay"));
    EXPECT_EQ(StatusOf(Exchange(port, "GET /api/replays/" + copy["replay"].dump() + " HTTP/1.0\r\n\r\n")), 404);

    scoreserver::SqliteDatabase db((dir_ / "relabelled.sqlite").string());
    scoreserver::SqliteStatement kept = db.Prepare("SELECT verdict, length(bytes) FROM replays WHERE identity = ?1");
    kept.Bind(1, kForger);
    ASSERT_TRUE(kept.Step());
    EXPECT_EQ(kept.Text(0), "copied");
    EXPECT_EQ(kept.Integer(1), 0);
}

TEST_F(ReplayUploadTest, AForgedClaimNeitherFreezesTheVerifiedScoreNorLendsItsCount) {
    std::unique_ptr<ServerProcess> server = Start("forged-claim", {"--require-verified"});
    int port = server->Port();
    // Anyone may claim for the player: far above the run, with a count of its own.
    std::string response = Exchange(port, GameRequest(GameScore(Run().identity, "Runner       ", 999999, 9999)));
    ASSERT_EQ(StatusOf(response), 200) << response;
    auto [status, verdict] = Upload(port, Run().bytes);
    ASSERT_EQ(status, 200) << verdict;
    EXPECT_EQ(verdict["valid"], true);
    EXPECT_EQ(verdict["verified"], true) << "the player's own run becomes the verified score";

    json table = Get(port, "/api/scores?difficulty=1");
    ASSERT_EQ(table["entries"].size(), 1u) << table;
    EXPECT_EQ(table["entries"][0]["score"], Run().score);
    EXPECT_EQ(table["entries"][0]["count"], Decoded().header.awards) << "the run's count, not the claim's";
    EXPECT_EQ(table["entries"][0]["verified"], true);
    EXPECT_EQ(table["entries"][0]["replay"], verdict["replay"]);
    std::string answer = Submit(port, kForger, 1);
    EXPECT_TRUE(answer.starts_with("OnlineScores{1{Runner{" + std::to_string(Run().score) + "{")) << answer;
    EXPECT_EQ(answer.find("9999"), std::string::npos) << answer;
}

TEST_F(ReplayUploadTest, InvalidRunsKeepOnlyASmallRecordHoweverLargeAndMany) {
    std::unique_ptr<ServerProcess> server = Start("flood");
    int port = server->Port();
    // The recorded run padded to nearly the largest file with joystick input of random axes,
    // claiming more than it scores.
    replay::Recording padded = Decoded();
    std::mt19937 random(514);
    std::uniform_real_distribution<float> axis(-1, 1);
    const size_t perUpdate = std::min<size_t>(1000, 170000 / padded.Updates() + 1);
    std::vector<replay::InputEvent> events;
    size_t original = 0;
    for (auto& count : padded.eventCounts) {
        size_t own = count;
        size_t added = std::min<size_t>(perUpdate, 1024 - own);
        for (size_t i = 0; i < added; ++i) {
            replay::InputEvent stick{replay::InputKind::Joystick, 0, 0, 0, 0, {}};
            for (auto* axes : {&stick.joystick.joyX, &stick.joystick.joyY, &stick.joystick.joyZ})
                for (float& value : *axes) value = axis(random);
            events.push_back(stick);
        }
        for (size_t i = 0; i < own; ++i) events.push_back(padded.events.at(original++));
        count = static_cast<std::remove_reference_t<decltype(count)>>(own + added);
    }
    padded.events = std::move(events);
    padded.header.score = Run().score + 1000;

    std::filesystem::path database = dir_ / "flood.sqlite";
    auto databaseBytes = [&] {
        std::uintmax_t bytes = 0;
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::error_code error;
            std::uintmax_t size = std::filesystem::file_size(database.string() + suffix, error);
            if (!error) bytes += size;
        }
        return bytes;
    };
    // Each upload is a player of its own: the identity is rewritten in place and the checksum
    // made again, which costs far less than encoding the file anew.
    padded.header.idB = 1000;
    std::string bytes = Encoded(padded);
    ASSERT_GT(bytes.size(), 3u << 20);
    ASSERT_LE(bytes.size(), 4u << 20);
    padded.header.idB = 1001;
    std::string next = Encoded(padded);
    ASSERT_EQ(next.size(), bytes.size());
    size_t identityAt = std::mismatch(bytes.begin(), bytes.end(), next.begin()).first - bytes.begin();
    ASSERT_EQ(bytes, WithChecksum(bytes)) << "the checksum is a CRC-32 in the last four bytes";
    std::uintmax_t before = databaseBytes();
    for (std::uint32_t i = 0; i < 100; ++i) {
        for (size_t b = 0; b < 4; ++b) bytes[identityAt + b] = static_cast<char>((1000 + i) >> (8 * b));
        bytes = WithChecksum(bytes);
        auto [status, verdict] = Upload(port, bytes);
        ASSERT_EQ(status, 200) << verdict;
        ASSERT_EQ(verdict["valid"], false) << verdict;
    }
    EXPECT_LT(databaseBytes() - before, 4u << 20) << "100 uploads of 3 to 4 MiB each";
}

TEST_F(ReplayUploadTest, AnAddressPastItsDayOfRunsKeptWaitsWhileOthersAreServed) {
    // 127.0.0.1 has had 2 MiB of runs kept today (and tomorrow, should the test cross midnight).
    {
        scoreserver::SqliteStore store((dir_ / "quota.sqlite").string());
        std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
        for (std::int64_t day : {0, 1}) {
            scoreserver::UploadedReplay earlier;
            earlier.identity = "20240101000000001";
            earlier.difficulty = 1;
            earlier.verdict = scoreserver::ReplayVerdict::Valid;
            earlier.received = now + day * scoreserver::kMillisPerDay;
            earlier.bytes = std::string(2 << 20, 'r');
            earlier.bytesHash = "earlier run " + std::to_string(day);
            earlier.client = "127.0.0.1";
            store.AddReplay(earlier);
        }
    }
    std::unique_ptr<ServerProcess> server = Start("quota", {"--upload-quota", "2"});
    int port = server->Port();
    std::string refused = UploadRun(port, Run().bytes);
    EXPECT_EQ(StatusOf(refused), 429) << refused;
    size_t retry = refused.find("\r\nRetry-After: ");
    ASSERT_NE(retry, std::string::npos) << refused;
    long seconds = std::stol(refused.substr(retry + 15));
    EXPECT_GT(seconds, 0);
    EXPECT_LE(seconds, 86401);

    std::string request = "POST /api/replays HTTP/1.0\r\nContent-Length: " + std::to_string(Run().bytes.size()) +
                          "\r\n\r\n" + Run().bytes;
    std::string served = ExchangeFrom("127.0.0.2", port, request);
    EXPECT_EQ(StatusOf(served), 200) << served;
    EXPECT_EQ(json::parse(BodyOf(served))["valid"], true);
}

namespace {

// A small filesystem of the test's own, mounted over a folder; unmounted when done.
class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& folder, const char* size) : folder_(folder) {
        std::filesystem::create_directories(folder);
        std::string options = std::string("size=") + size;
        mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (!mounted_) error_ = std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool Mounted() const { return mounted_; }
    const std::string& Error() const { return error_; }

    // Writes the file until the disk has no room left.
    void Fill(const std::filesystem::path& file) const {
        std::ofstream out(file, std::ios::binary);
        const std::string block(64 << 10, 'f');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
        }
    }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string error_;
};

}  // namespace

TEST_F(ReplayUploadTest, AFullDiskFailsTheHealthCheckIsLoggedOnceAndPasses) {
    SmallDisk disk(dir_ / "disk", "8m");
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (" << disk.Error() << "): needs root";
    std::filesystem::path log = dir_ / "full.log";
    auto server = std::make_unique<ServerProcess>(dir_ / "disk" / "scores.sqlite", log);
    int port = server->Port();
    ASSERT_GT(port, 0) << ReadFile(log);
    const std::string health = "GET /healthz HTTP/1.0\r\n\r\n";
    Submit(port, Run().identity, Run().score);
    ASSERT_EQ(Upload(port, Run().bytes).first, 200);
    EXPECT_EQ(StatusOf(Exchange(port, health)), 200);

    disk.Fill(dir_ / "disk" / "filler");
    EXPECT_EQ(StatusOf(Exchange(port, health)), 503);
    // Whatever still fits is kept and answered; the rest is refused until there is room.
    for (int i = 0; i < 20; ++i) {
        std::string identity = "20240301000000" + std::to_string(100 + i);
        int status = StatusOf(Exchange(port, GameRequest(GameScore(identity, "Filler       ", 1000 + i))));
        EXPECT_TRUE(status == 200 || status == 503) << status;
    }
    EXPECT_EQ(StatusOf(Exchange(port, health)), 503);

    std::filesystem::remove(dir_ / "disk" / "filler");
    EXPECT_EQ(StatusOf(Exchange(port, health)), 200);
    std::string answer = Submit(port, "20240301000000999", 5);
    EXPECT_NE(answer.find("{Runner{" + std::to_string(Run().score) + "{"), std::string::npos) << answer;
    EXPECT_EQ(Get(port, "/api/player/" + Run().identity)["bests"][0]["verified"], true);
    EXPECT_EQ(server->Stop(), 0);

    std::string text = ReadFile(log);
    size_t full = 0;
    for (size_t at = 0; (at = text.find("answering 503 until there is space again", at)) != std::string::npos; ++at)
        ++full;
    EXPECT_EQ(full, 1u) << text;
    EXPECT_NE(text.find("database: takes writes again"), std::string::npos) << text;
}
