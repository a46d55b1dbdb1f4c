// The score tables in an SQLite file in WAL mode. Readers never wait for the writer; writers of
// one process take turns on a lock of their own, so they queue instead of sleeping in SQLite's
// busy handler (which stays for other processes: a backup, an admin command). The journal is
// copied back into the file by a thread of its own, never by a submission.
#pragma once

#include <memory>
#include <string>

#include "ScoreStore.h"
#include "Sqlite.h"

namespace scoreserver {

class SqliteStore final : public ScoreStore {
public:
    // Opens or creates the file, bringing one of an earlier version up to date; throws
    // SqliteError naming it when it cannot.
    explicit SqliteStore(const std::string& path, Ranking ranking = Ranking::AllScores);

    OnlineTables Submit(const Submission& submission, std::int64_t nowMillis) override;
    OnlineTables Tables() override;
    std::vector<RankedEntry> Top(int difficulty, int offset, int limit) override;
    std::optional<PlayerStanding> Player(std::string_view identity) override;
    bool RemovePlayer(std::string_view identity) override;
    FiledReplay AddReplay(const UploadedReplay& replay) override;
    KeyCheck CheckKey(std::string_view identity, const std::optional<Signer>& signer) override;
    CheckedTables SubmitChecked(const Submission& submission, const std::optional<Signer>& signer,
                                std::int64_t nowMillis) override;
    std::optional<FiledVerdict> FindUpload(std::string_view bytesHash) override;
    std::int64_t KeptBytes(std::string_view client, std::int64_t day) override;
    std::optional<ReplayDownload> Replay(std::int64_t id) override;
    void Check() override;
    const std::string& Location() const override { return db_.Path(); }

    // A consistent copy of the whole database into the file at destination, taken while the
    // server keeps writing.
    void Backup(const std::string& destination);

private:
    OnlineTables ReadTables();
    // Within a write transaction: the name and the bests that beat the stored ones.
    void WriteBests(const Submission& submission, std::int64_t nowMillis);
    // Within a write transaction: CheckKey's work.
    KeyCheck CheckKeyIn(std::string_view identity, const std::optional<Signer>& signer);
    struct VerifiedRun {
        int score = 0;
        int awards = 0;
        std::int64_t at = 0;  // when it arrived, milliseconds since 1970
        std::int64_t replay = 0;
    };
    // Makes the run's score the verified one (and the best, when below); counts the identity
    // among the verified unless it was already.
    void MarkVerified(std::string_view identity, int difficulty, const VerifiedRun& run, bool wasVerified);

    class SharedFile;

    std::shared_ptr<SharedFile> shared_;  // with every store of this file in the process
    SqliteDatabase db_;                    // opened in its turn with the others, so after shared_
    SqliteStatement beginRead_, beginWrite_, commit_, rollback_;
    SqliteStatement setName_, findBest_, insertBest_, updateBest_, countPlayer_;
    SqliteStatement findValidRun_, markVerified_, countVerified_, insertReplay_, pruneReplays_, replay_;
    SqliteStatement printOwner_, insertPrint_, countKept_, forgetDays_, keptBytes_, findUpload_;
    SqliteStatement top_, players_, name_, rankAbove_, bestsOf_, heldBy_;
    SqliteStatement dropBests_, dropPlayer_, dropReplays_, dropPrints_, uncountPlayer_, page_;
    SqliteStatement findKey_, bindKey_, setClaimTime_, dropKey_;
};

}  // namespace scoreserver
