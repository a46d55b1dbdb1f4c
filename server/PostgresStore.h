// The score tables in PostgreSQL, for hosts that run several server processes (on one machine or
// many) against one database. Same tables, ranking and answers as the SQLite file; every
// submission is one server-side function call, so it costs one round trip and one transaction
// whatever the distance to the database.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ScoreStore.h"

struct pg_conn;

namespace scoreserver {

class PostgresStore : public ScoreStore {
public:
    // uri: a libpq connection URI ("postgresql://user@host:port/database?..."). Connects and
    // creates the tables when missing (or brings those of an earlier version up to date); throws
    // StoreError naming the database when it cannot.
    explicit PostgresStore(const std::string& uri, Ranking ranking = Ranking::AllScores);
    ~PostgresStore() override;
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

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
    const std::string& Location() const override { return location_; }

private:
    class Result;
    struct Finisher {
        void operator()(pg_conn* connection) const;
    };

    // A prepared statement's parameters, as text but for the one at binaryParameter (-1: none);
    // binaryResult reads every column as bytes.
    struct Call {
        std::vector<std::string> parameters;
        int binaryParameter = -1;
        bool binaryResult = false;
    };
    // Runs a prepared statement; a connection lost since the last call is opened again and the
    // statement sent once more (every statement here may safely run twice).
    Result Run(const char* statement, const Call& call);
    Result Run(const char* statement, std::initializer_list<std::string> parameters);
    Result RunOnce(const char* statement, const Call& call);
    // Opens the connection, makes the tables when missing and prepares the statements.
    void Connect();
    static OnlineTables TablesOf(const Result& rows);
    [[noreturn]] void Fail(const std::string& what) const;

    std::string uri_;
    std::string location_;
    std::vector<std::pair<const char*, std::string>> statements_;  // name and SQL
    std::unique_ptr<pg_conn, Finisher> connection_;
};

// A connection URI as logs and errors show it: user, hosts, ports and database, never a password.
// Throws StoreError when the URI cannot be read.
std::string PostgresLocation(const std::string& uri);

}  // namespace scoreserver
