// Replays with the real game: a run played from a script and recorded with --record verifies to
// the score its save record holds, with the fixed clock and in real time; a changed byte, event or
// header field is refused; a watched replay ends on the very screen the run ended on and leaves
// the record alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GameRun.h"
#include "RunScripts.h"
#include "kit/State.h"
#include "replay/ReplayFile.h"
#include "replay/Verify.h"
#include "save/SaveRecord.h"
#include "save/Scrambler.h"

using namespace testing_support;

namespace {

std::vector<std::uint8_t> Bytes(const std::filesystem::path& file) {
    std::string text = ReadFile(file);
    return {text.begin(), text.end()};
}

// The best Easy score of the record the game saved.
int SavedBestEasy(const std::filesystem::path& record) {
    yorv::SetGameNumber(514);
    yorv::InstallRecord(rt::String::FromUtf8(ReadFile(record)));
    return yorv::player.scores[20];
}

struct Recorded {
    std::vector<std::uint8_t> bytes;
    int savedBest = -1;
};

Recorded PlayCoins(const TempDir& dir, bool fixedClock, const std::string& extraScript = "") {
    WriteFile(dir / "coins.script", testing_support::CoinsScript() + extraScript);
    std::vector<std::string> args = {"--start", "1", "--script", "coins.script", "--record", "run.orvreplay",
                                     "--frames", "480", "--score-server", "127.0.0.1:9"};
    if (fixedClock) args.insert(args.begin(), "--fixed-clock");
    GameRun game = RunGame(args, dir.Path(), 120);
    EXPECT_EQ(game.status, 0) << game.output;
    Recorded recorded;
    if (std::filesystem::exists(dir / "run.orvreplay")) recorded.bytes = Bytes(dir / "run.orvreplay");
    recorded.savedBest = SavedBestEasy(dir / ".tavrenstate");
    return recorded;
}

GameRun VerifyWithTheGame(const TempDir& dir, const std::string& file) {
    return RunGame({"--verify", file}, dir.Path(), 60);
}

}  // namespace

TEST(ReplayGameTest, ARecordedRunVerifiesToTheScoreItsRecordHolds) {
    for (bool fixedClock : {true, false}) {
        TempDir dir;
        Recorded run = PlayCoins(dir, fixedClock);
        ASSERT_FALSE(run.bytes.empty()) << "no run recorded (fixed clock " << fixedClock << ")";
        EXPECT_EQ(run.savedBest, 100) << "fixed clock " << fixedClock;
        GameRun verdict = VerifyWithTheGame(dir, "run.orvreplay");
        EXPECT_EQ(verdict.status, 0) << verdict.output;
        EXPECT_EQ(verdict.output, "{\"valid\": true, \"difficulty\": 1, \"score\": " + std::to_string(run.savedBest) +
                                      ", \"updates\": " +
                                      std::to_string(replay::Decode(run.bytes).recording->Updates()) +
                                      ", \"reason\": \"\"}\n")
            << "fixed clock " << fixedClock;
        EXPECT_LT(run.bytes.size(), 4096u);
        // Kept as the best Easy run; a player with no name yet uploads nothing, as no score is sent.
        EXPECT_EQ(ReadFile(dir / "replays" / "best-1.orvreplay"), ReadFile(dir / "run.orvreplay"));
        EXPECT_FALSE(std::filesystem::exists(dir / "replays" / "pending-1.orvreplay"));
    }
}

TEST(ReplayGameTest, EveryChangedByteEventOrClaimIsRefused) {
    TempDir dir;
    Recorded run = PlayCoins(dir, true);
    ASSERT_FALSE(run.bytes.empty());
    ASSERT_EQ(replay::Verify(run.bytes).kind, replay::VerdictKind::Valid) << replay::Verify(run.bytes).reason;

    // Any byte of the file: the checksum or the reader refuses it.
    for (std::size_t i = 0; i < run.bytes.size(); ++i) {
        std::vector<std::uint8_t> flipped = run.bytes;
        flipped[i] ^= 0x20;
        EXPECT_NE(replay::Verify(flipped).kind, replay::VerdictKind::Valid) << "byte " << i;
    }

    // Written again with a sound checksum: every single changed input, and the claims.
    replay::Recording original = *replay::Decode(run.bytes).recording;
    auto refused = [](const replay::Recording& changed) {
        return replay::Verify(replay::Encode(changed)).kind == replay::VerdictKind::Invalid;
    };
    // The presses that steer the run (the walks, the pause, the choice to quit): each pressed
    // as another key.
    int steering = 0;
    for (std::size_t e = 0; e < original.events.size(); ++e) {
        const replay::InputEvent& event = original.events[e];
        bool steers = event.data == 37 || event.data == 39 || event.data == 27 || event.data == 13;
        if (event.kind != replay::InputKind::Key || event.event != 1 || !steers) continue;
        replay::Recording changed = original;
        changed.events[e].data = 40;
        EXPECT_TRUE(refused(changed)) << "key " << event.data << " pressed as another";
        ++steering;
    }
    EXPECT_EQ(steering, 4);
    struct Claim {
        const char* what;
        void (*change)(replay::Recording&);
    } claims[] = {
        {"a higher score", [](replay::Recording& r) { r.header.score += 50; }},
        {"another difficulty", [](replay::Recording& r) { r.header.difficulty = 3; }},
        {"another clock seed", [](replay::Recording& r) { r.header.clockSeed += 1; }},
        {"a run cut short", [](replay::Recording& r) {
             r.clocks.resize(r.clocks.size() - 60);
             r.renders.resize(r.clocks.size());
             r.eventCounts.resize(r.clocks.size());
             r.hashes.back() = 0;
         }},
    };
    for (const Claim& claim : claims) {
        replay::Recording changed = original;
        claim.change(changed);
        EXPECT_TRUE(refused(changed)) << claim.what;
    }
    replay::Recording otherVersion = original;
    otherVersion.header.gameVersion = "0.9.0";
    replay::Verdict verdict = replay::Verify(replay::Encode(otherVersion));
    EXPECT_TRUE(verdict.otherVersion);
    EXPECT_NE(verdict.reason.find("0.9.0"), std::string::npos) << verdict.reason;
}

TEST(ReplayGameTest, AWatchedReplayEndsOnTheSameScreenAndSavesNothing) {
    TempDir dir;
    Recorded run = PlayCoins(dir, true, "400 screenshot played.png\n");
    ASSERT_FALSE(run.bytes.empty());
    ASSERT_TRUE(std::filesystem::exists(dir / "played.png"));

    TempDir watcher;
    std::filesystem::copy_file(dir / "run.orvreplay", watcher / "run.orvreplay");
    WriteFile(watcher / "watch.script", "400 screenshot watched.png\n");
    GameRun watched =
        RunGame({"--fixed-clock", "--replay", "run.orvreplay", "--script", "watch.script"}, watcher.Path(), 120);
    EXPECT_EQ(watched.status, 0) << watched.output;  // the program ends with the replay
    ASSERT_TRUE(std::filesystem::exists(watcher / "watched.png")) << watched.output;
    EXPECT_TRUE(ReadFile(dir / "played.png") == ReadFile(watcher / "watched.png"))
        << "the watched end-of-run screen differs from the played one";
    EXPECT_FALSE(std::filesystem::exists(watcher / ".tavrenstate")) << "watching wrote the record";
    EXPECT_FALSE(std::filesystem::exists(watcher / "replays")) << "watching kept or uploaded a run";
}

TEST(ReplayGameTest, FilesThatAreNoReplaysGetAClearErrorAndStatus2) {
    TempDir dir;
    WriteFile(dir / "garbage.orvreplay", "not a replay at all");
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--verify", "missing.orvreplay"}, "\"valid\": false"},
        {{"--verify", "garbage.orvreplay"}, "\"valid\": false"},
        {{"--replay", "garbage.orvreplay"}, "cannot watch garbage.orvreplay"},
        {{"--replay", "run.orvreplay", "--start", "1"}, "--replay"},
        {{"--verify"}, "--verify expects a file name"},
    };
    for (const Case& c : cases) {
        GameRun game = RunGame(c.args, dir.Path(), 30);
        EXPECT_EQ(game.status, 2) << c.args[0] << " " << c.args[1 % c.args.size()];
        EXPECT_NE(game.output.find(c.says), std::string::npos) << game.output;
    }
}
