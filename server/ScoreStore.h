// Where the score tables live: each identity's latest name and, per difficulty, its best score
// with the companion count and the time it arrived. A store is opened once per database worker
// and used by one thread at a time; several stores (threads, processes, machines) may share one
// database.
//
// Ranking is the same in every store: score descending, then arrival (earlier first), then
// identity. Scores of 0 or below hold no place. The number of players ranked per difficulty is
// kept in the same transaction as the scores, so no answer ever counts rows.
//
// Uploaded replays are kept beside the scores. Each best keeps its verified score apart: the
// score a valid replay of the same identity and difficulty played again to, with the replay's own
// count. A claim verifies when such a replay of exactly its score arrived before it; a replay
// verifies whenever it scores above the verified score, whatever was claimed (raising the best
// when it is below). So a higher claim leaves the best unverified until a run backs it, but never
// takes the verified score's place nor freezes it: with Ranking::VerifiedOnly a forged claim
// cannot push a player out. A run counts for one player: a valid run whose input (its
// fingerprint) another identity uploaded first verifies nothing and is filed as a copy. Only
// valid runs keep their bytes; the others keep a record of a few hundred bytes. Per identity and
// difficulty the store keeps the replay of the verified score and the kRecentReplays latest
// uploads, and drops the rest; the bytes of runs kept are counted per client address and day.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Submission.h"

namespace scoreserver {

struct TableEntry {
    std::string name;  // as submitted, 13 characters
    int score = 0;
    int count = 0;              // the companion count sent with the best score
    std::int64_t achieved = 0;  // milliseconds since 1970 (UTC) when the best arrived
    bool verified = false;      // a replay played again to this score
};

struct OnlineTables {
    static constexpr int kRanks = 5;
    // Per difficulty 1..3 (index 0..2), best first, at most kRanks entries.
    std::array<std::vector<TableEntry>, kDifficulties> top;
    // Per difficulty, how many identities hold a score there.
    std::array<int, kDifficulties> players{};
};

struct RankedEntry {
    int rank = 0;  // 1 for the best
    std::string identity;
    std::string name;
    int score = 0;
    int count = 0;
    std::int64_t achieved = 0;
    bool verified = false;
    std::int64_t replay = 0;  // the verified run's id, 0 when the score is not verified
};

struct PlayerStanding {
    std::string identity;
    std::string name;
    // Per difficulty (index 0..2), the identity's best and its rank, if it holds a place.
    std::array<std::optional<RankedEntry>, kDifficulties> best;
};

// Which scores hold places: every best, or only verified ones (each identity's best verified
// score then stands in its place).
enum class Ranking { AllScores, VerifiedOnly };

inline constexpr int kRecentReplays = 3;

// Copied: valid, but another identity uploaded the same input first.
enum class ReplayVerdict { Valid, Invalid, OtherVersion, Copied };
// As both stores keep it: "valid", "invalid", "other-version" or "copied".
const char* VerdictText(ReplayVerdict verdict);
std::optional<ReplayVerdict> VerdictNamed(std::string_view text);

// The reason a copied run is filed with.
inline constexpr std::string_view kCopiedReason = "the run was first uploaded by another player";

struct UploadedReplay {
    std::string identity;
    int difficulty = 0;
    std::string name;  // as the run recorded it
    int score = 0;     // played again when valid, else as the run claims
    int updates = 0;
    ReplayVerdict verdict = ReplayVerdict::Invalid;
    std::string reason;  // empty when valid
    std::string gameVersion;
    std::int64_t received = 0;  // milliseconds since 1970
    std::string bytes;          // the file as uploaded; kept only when valid
    int awards = 0;             // the score's companion count, played again when valid
    std::string fingerprint;    // RunFingerprint of a valid run's input; "" when unknown
    std::string bytesHash;      // BytesHash of the file
    std::string client;         // the address it came from
};

struct FiledReplay {
    std::int64_t id = 0;
    bool verifiedBest = false;  // the identity's verified score for the difficulty is this run's
    bool copied = false;        // filed as a copy: another identity uploaded its input first
};

// An upload as filed, found by the hash of its bytes.
struct FiledVerdict {
    std::int64_t id = 0;
    std::string identity;
    int difficulty = 0;
    ReplayVerdict verdict = ReplayVerdict::Invalid;
    int score = 0;
    int updates = 0;
    std::string reason;
    bool verifiedBest = false;  // as FiledReplay's, as the tables stand now
};

inline constexpr std::int64_t kMillisPerDay = 86400000;

struct ReplayDownload {
    std::string name;
    int difficulty = 0;
    std::string bytes;
};

// A request whose signature verified: the key it was made with and, for a claim, the time the
// claim says it was made.
struct Signer {
    std::string publicKey;                  // 64 lowercase hex digits
    std::optional<std::int64_t> claimTime;  // milliseconds since 1970; none for an upload
};

// How a request stands with the key its identity is bound to.
enum class KeyCheck {
    Open,      // unsigned, and the identity is bound to no key: it may change the identity
    Bound,     // unsigned, but the identity is bound to a key: it changes nothing
    Accepted,  // signed by the identity's key (which it now is, if the identity was unbound)
    OtherKey,  // signed by another key than the identity's
    Stale,     // a claim no later than the last one accepted for the identity
};

struct CheckedTables {
    KeyCheck check = KeyCheck::Open;
    OnlineTables tables;
};

// A database that cannot be opened, read or written; what() names the database.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ScoreStore {
public:
    virtual ~ScoreStore() = default;

    // In one transaction: sets the identity's name, keeps each best score that beats the stored
    // one, updates the players per difficulty, and reads the tables as they stand after it.
    // Costs O(log n) in the number of players.
    virtual OnlineTables Submit(const Submission& submission, std::int64_t nowMillis) = 0;
    virtual OnlineTables Tables() = 0;
    // Ranks offset+1 .. offset+limit of a difficulty (1..3); empty past the end.
    virtual std::vector<RankedEntry> Top(int difficulty, int offset, int limit) = 0;
    virtual std::optional<PlayerStanding> Player(std::string_view identity) = 0;
    // Drops the identity, its scores, its replays, its runs' fingerprints and its key; false when
    // it was not there.
    virtual bool RemovePlayer(std::string_view identity) = 0;
    // In one transaction: keeps the upload (its bytes only when valid and not a copy), marks the
    // score it verifies, counts the bytes kept for its client and day, and drops what the
    // identity's replays of that difficulty no longer need.
    virtual FiledReplay AddReplay(const UploadedReplay& replay) = 0;
    // The latest upload kept with these bytes (by BytesHash); nullopt when none is.
    virtual std::optional<FiledVerdict> FindUpload(std::string_view bytesHash) = 0;
    // The bytes of runs kept from the client address on the UTC day (milliseconds / kMillisPerDay).
    virtual std::int64_t KeptBytes(std::string_view client, std::int64_t day) = 0;
    // A stored valid replay; nullopt for any other id.
    virtual std::optional<ReplayDownload> Replay(std::int64_t id) = 0;
    // In one transaction: checks the signer against the key the identity is bound to, binding an
    // unbound identity to a signer's key and keeping an accepted claim's time as the identity's
    // latest.
    virtual KeyCheck CheckKey(std::string_view identity, const std::optional<Signer>& signer) = 0;
    // In one transaction: CheckKey, then Submit when the check lets the submission change the
    // identity (Open, Accepted); the tables as they stand after it either way.
    virtual CheckedTables SubmitChecked(const Submission& submission, const std::optional<Signer>& signer,
                                        std::int64_t nowMillis) = 0;
    // Throws StoreError unless the database answers and takes writes.
    virtual void Check() = 0;
    // The file path, or the connection URI without its password.
    virtual const std::string& Location() const = 0;
};

// "postgresql://…" or "postgres://…" opens a PostgreSQL store, anything else an SQLite file
// (created when missing, its folder must exist). Throws StoreError.
std::unique_ptr<ScoreStore> OpenStore(const std::string& location, Ranking ranking = Ranking::AllScores);

bool IsPostgresLocation(std::string_view location);

// SQL both stores rank with: $SCORE, $COUNT, $ACHIEVED, $HELD (whether a row holds a place),
// $VERIFIED (whether its shown score is verified), $REPLAY (that score's run, or NULL) and
// $PLAYERS (the column counting them) become what the ranking reads of table alias b; $O_SCORE,
// $O_ACHIEVED and $O_HELD the same of alias o.
std::string RankingSql(std::string sql, Ranking ranking);

}  // namespace scoreserver
