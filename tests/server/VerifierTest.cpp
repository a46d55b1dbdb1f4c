// Verification in child processes against the real server: a verifier that spins, crashes or
// babbles is stopped and its run refused while the server keeps answering; one that cannot start
// or outlasts the clock leaves the run to come again; bytes filed before are not played again; a
// full queue is answered 503 while score submissions go on; the server stops without waiting for
// children; and the program links none of the game's window, drawing or sound libraries.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "GameRun.h"
#include "GameSubmission.h"
#include "RecordedRun.h"
#include "ServerProcess.h"
#include "Sqlite.h"
#include "replay/ReplayFile.h"

using namespace servertest;
using nlohmann::json;
using testing_support::ReadFile;

namespace {

// SetUp stops every test whose recorded run failed to load, because all uploads send those bytes.
class VerifierTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(TheRecordedRun().error, ""); }

    // A shell script standing in for the verifier.
    std::string Verifier(const std::string& name, const std::string& body) {
        std::filesystem::path path = dir_ / name;
        testing_support::WriteFile(path, "#!/bin/sh\n" + body + "\n");
        // Mode 0755 lets the server execute the script directly through its #! line.
        chmod(path.c_str(), 0755);
        return path.string();
    }

    std::unique_ptr<ServerProcess> Start(const std::string& name, const std::vector<std::string>& extra) {
        auto server = std::make_unique<ServerProcess>(dir_ / (name + ".sqlite"), dir_ / (name + ".log"), extra);
        // A port of 0 or less means the server did not start; its log is printed to show why.
        EXPECT_GT(server->Port(), 0) << ReadFile(dir_ / (name + ".log"));
        return server;
    }

    static int SubmitStatus(int port) {
        // A plain score submission, used to show that the score path still answers while
        // verification misbehaves.
        return StatusOf(Exchange(port, GameRequest(GameScore("20240101000000001", "Ann          ", 300))));
    }

    testing_support::TempDir dir_;
};

}  // namespace

TEST_F(VerifierTest, AVerifierThatSpinsCrashesOrBabblesIsStoppedAndTheRunRefused) {
    const struct {
        const char* title;
        std::string script;
        std::vector<std::string> limits;
        const char* reason;
    } cases[] = {
        {"spins", "while :; do :; done", {"--verify-cpu", "1"}, "took too long (over 1 s of CPU)"},
        {"crashes", "kill -SEGV $$", {}, "the verifier crashed (SIGSEGV)"},
        {"babbles", "cat > /dev/null; echo valid", {}, "answer was not understood"},
        {"floods", "exec yes valid", {}, "answer was too long"},
        {"ignores its input", "exec true", {}, "answer was not understood"},
        {"answers in broken text",
         "cat > /dev/null; printf 'kind valid\\nother-version 0\\ndifficulty 1\\nscore 100\\nawards 0\\n"
         "updates 1\\nidentity 1 2\\ngame-version 1.0.0\\nname x\\nreason \\377\\n'",
         {},
         "answer was not understood"},
    };
    // Each case starts its own server, database and log, so the failed-verdict count is 1 for that
    // case alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        std::vector<std::string> options = {"--verifier", Verifier(c.title, c.script)};
        options.insert(options.end(), c.limits.begin(), c.limits.end());
        std::unique_ptr<ServerProcess> server = Start(c.title, options);
        std::string response = UploadRun(server->Port(), TheRecordedRun().bytes);
        // The refused run still gets a 200 with "valid" false, so a bad verifier yields a verdict
        // and not an error.
        ASSERT_EQ(StatusOf(response), 200) << response;
        json verdict = json::parse(BodyOf(response));
        EXPECT_EQ(verdict["valid"], false);
        EXPECT_NE(verdict["reason"].get<std::string>().find(c.reason), std::string::npos) << verdict;
        EXPECT_EQ(Metric(server->Port(), "orvanel_verifications_total{verdict=\"failed\"}"), 1);
        EXPECT_EQ(SubmitStatus(server->Port()), 200);
        // Stop returning 0 shows the server exited cleanly after the misbehaving child.
        EXPECT_EQ(server->Stop(), 0);
    }
}

TEST_F(VerifierTest, AVerifierThatCannotStartOrIsStoppedByTheClockLeavesTheRunToComeAgain) {
    // The clock measures how loaded the machine is as much as the run: a verification it stops
    // is no verdict, unlike one that runs out of CPU time.
    const struct {
        const char* title;
        std::vector<std::string> options;
    } cases[] = {
        {"missing", {"--verifier", (dir_ / "missing").string()}},
        {"sleeps", {"--verifier", Verifier("sleeps", "exec sleep 60"), "--verify-timeout", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        std::unique_ptr<ServerProcess> server = Start(c.title, c.options);
        std::string response = UploadRun(server->Port(), TheRecordedRun().bytes);
        // No verdict is given: a 503 with Retry-After tells the game to send the run again.
        EXPECT_EQ(StatusOf(response), 503) << response;
        EXPECT_NE(response.find("\r\nRetry-After: "), std::string::npos) << response;
        EXPECT_EQ(Metric(server->Port(), "orvanel_verifications_total{verdict=\"failed\"}"), 0);
        EXPECT_EQ(server->Stop(), 0);
        // The SQLite file is opened only after Stop, and it must have no rows in replays.
        scoreserver::SqliteDatabase db((dir_ / (std::string(c.title) + ".sqlite")).string());
        scoreserver::SqliteStatement stored = db.Prepare("SELECT count(*) FROM replays");
        ASSERT_TRUE(stored.Step());
        EXPECT_EQ(stored.Integer(0), 0) << "nothing filed";
    }
}

TEST_F(VerifierTest, BytesFiledBeforeAreAnsweredFromTheirVerdictWithoutPlayingThemAgain) {
    // A verifier that notes each time it starts.
    std::filesystem::path started = dir_ / "started";
    // Each start of this verifier appends one "run" line to the file before it hands over to the
    // real verifier.
    std::string counting =
        Verifier("counting", "echo run >> " + started.string() + "\nexec " + ORV_SCORE_SERVER_EXE + " --verify-replay");
    std::unique_ptr<ServerProcess> server = Start("again", {"--verifier", counting});
    const std::string& valid = TheRecordedRun().bytes;
    std::optional<replay::Recording> claim =
        replay::Decode(std::span(reinterpret_cast<const std::uint8_t*>(valid.data()), valid.size())).recording;
    ASSERT_TRUE(claim);
    // Raising the claimed score by 1000 and encoding again gives different bytes whose claim the
    // play cannot match.
    claim->header.score += 1000;
    std::vector<std::uint8_t> encoded = replay::Encode(*claim);
    std::string invalid(encoded.begin(), encoded.end());
    std::vector<json> verdicts;
    for (const std::string* bytes : std::vector<const std::string*>{&valid, &valid, &invalid, &invalid}) {
        std::string response = UploadRun(server->Port(), *bytes);
        EXPECT_EQ(StatusOf(response), 200) << response;
        // Parsing without exceptions turns an unreadable body into a discarded value, so the
        // comparisons fail instead of the test throwing.
        verdicts.push_back(json::parse(BodyOf(response), nullptr, false));
    }
    EXPECT_EQ(verdicts[0], verdicts[1]);
    EXPECT_EQ(verdicts[1]["valid"], true);
    EXPECT_EQ(verdicts[2], verdicts[3]);
    EXPECT_EQ(verdicts[3]["valid"], false);
    // Four uploads start the verifier twice: the second copy of each set of bytes is answered from
    // its filed verdict.
    EXPECT_EQ(ReadFile(started), "run\nrun\n") << "each of the two runs played once";
    EXPECT_EQ(Metric(server->Port(), "orvanel_verifications_total{verdict=\"valid\"}"), 1);
    EXPECT_EQ(Metric(server->Port(), "orvanel_verifications_total{verdict=\"invalid\"}"), 1);
}

TEST_F(VerifierTest, AFullQueueIsAnswered503WhileSubmissionsGoOn) {
    // One verifier, one place in the queue, and every verification slow.
    std::string slow = Verifier("slow", "sleep 3\nexec " + std::string(ORV_SCORE_SERVER_EXE) + " --verify-replay");
    std::unique_ptr<ServerProcess> server =
        Start("queue", {"--verifier", slow, "--verifiers", "1", "--verify-queue", "1"});
    int port = server->Port();
    std::future<std::string> running =
        std::async(std::launch::async, [&] { return UploadRun(port, TheRecordedRun().bytes); });
    // The wait is bounded at 500 tries of 10 ms, about five seconds, before the waiting check
    // below.
    for (int wait = 0; wait < 500 && Metric(port, "orvanel_verifications_running") != 1; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::future<std::string> waiting =
        std::async(std::launch::async, [&] { return UploadRun(port, TheRecordedRun().bytes); });
    for (int wait = 0; wait < 500 && Metric(port, "orvanel_verifications_waiting") != 1; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(Metric(port, "orvanel_verifications_waiting"), 1);

    // With one verifier running and the single queue place taken, a third upload is refused at
    // once.
    std::string refused = UploadRun(port, TheRecordedRun().bytes);
    EXPECT_EQ(StatusOf(refused), 503) << refused;
    EXPECT_NE(refused.find("\r\nRetry-After: "), std::string::npos) << refused;
    // Submissions and the tables are answered while both verifications are still under way.
    EXPECT_EQ(SubmitStatus(port), 200);
    EXPECT_EQ(StatusOf(Exchange(port, "GET /api/scores?difficulty=1 HTTP/1.0\r\n\r\n")), 200);
    // Verification is still under way while submissions and the table are answered.
    EXPECT_EQ(Metric(port, "orvanel_verifications_running"), 1);
    EXPECT_EQ(Metric(port, "orvanel_connections_refused_total{reason=\"verification_busy\"}"), 1);

    EXPECT_EQ(StatusOf(running.get()), 200);
    EXPECT_EQ(StatusOf(waiting.get()), 200);
    // The second, the same bytes, is answered from the first one's verdict.
    EXPECT_EQ(Metric(port, "orvanel_verifications_total{verdict=\"valid\"}"), 1);
    EXPECT_EQ(Metric(port, "orvanel_verifications_waiting"), 0);
    EXPECT_EQ(Metric(port, "orvanel_verifications_running"), 0);
}

TEST_F(VerifierTest, TheServerStopsWithoutWaitingForItsVerifiers) {
    std::unique_ptr<ServerProcess> server =
        Start("stopping", {"--verifier", Verifier("stuck", "exec sleep 600"), "--verify-timeout", "600"});
    int port = server->Port();
    std::future<std::string> upload =
        std::async(std::launch::async, [&] { return UploadRun(port, TheRecordedRun().bytes); });
    for (int wait = 0; wait < 500 && Metric(port, "orvanel_verifications_running") != 1; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Stop gives up after 10 seconds and kills: a clean exit means the server did not wait.
    EXPECT_EQ(server->Stop(), 0) << ReadFile(dir_ / "stopping.log");
    // A status of 0 means the connection closed with no response.
    EXPECT_EQ(StatusOf(upload.get()), 0) << "no answer: the game sends the run again later";
}

TEST(ScoreServerProgramTest, LinksNoWindowDrawingOrSoundLibrary) {
    testing_support::TempDir dir;
    // The ldd listing is redirected to a file, and a non-zero exit from the shell stops the test.
    std::string command = std::string("ldd ") + ORV_SCORE_SERVER_EXE + " > " + (dir / "ldd.txt").string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string libraries = ReadFile(dir / "ldd.txt");
    // The presence of libsqlite3 shows the listing really names the program's libraries, so the
    // absence checks below mean something.
    EXPECT_NE(libraries.find("libsqlite3"), std::string::npos) << libraries;
    for (const char* library : {"libglfw", "libGL", "libEGL", "libGLX", "libopenal", "libX11", "libpng"})
        EXPECT_EQ(libraries.find(library), std::string::npos) << library << " in\n" << libraries;
}
