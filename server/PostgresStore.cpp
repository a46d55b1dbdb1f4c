#include "PostgresStore.h"

#include <libpq-fe.h>

#include <charconv>

namespace scoreserver {

namespace {

// Tables, the per-difficulty player counts and the functions every server process calls. The
// counts are spread over 16 rows per difficulty (chosen by the identity's hash) so that new
// players arriving through several servers do not all queue for one row lock. Every
// transaction locks the identity's players row first and count rows in ascending difficulty,
// so two transactions never wait on each other in a circle.
const char* const kSchema = R"sql(
SELECT pg_advisory_xact_lock(514013);
CREATE TABLE IF NOT EXISTS players(
    identity text PRIMARY KEY,
    name text NOT NULL
);
CREATE TABLE IF NOT EXISTS bests(
    identity text NOT NULL REFERENCES players(identity),
    difficulty integer NOT NULL,
    score integer NOT NULL,
    count integer NOT NULL,
    achieved bigint NOT NULL,
    PRIMARY KEY(identity, difficulty)
);
CREATE INDEX IF NOT EXISTS bests_rank ON bests(difficulty, score DESC, achieved, identity);
CREATE TABLE IF NOT EXISTS player_counts(
    difficulty integer NOT NULL,
    slot integer NOT NULL,
    players bigint NOT NULL,
    PRIMARY KEY(difficulty, slot)
);
-- Filled once; counted from the scores when they were loaded before the counts existed.
INSERT INTO player_counts
    SELECT d, s, coalesce(n, 0)
    FROM generate_series(1, 3) d CROSS JOIN generate_series(0, 15) s
    LEFT JOIN (SELECT difficulty, hashtext(identity) & 15 AS slot, count(*) AS n FROM bests GROUP BY 1, 2) b
        ON b.difficulty = d AND b.slot = s
    WHERE NOT EXISTS (SELECT 1 FROM player_counts);

-- Per difficulty the five best (a row with no name when nobody holds a score there), each row
-- with the difficulty's player count.
CREATE OR REPLACE FUNCTION orvanel_tables()
RETURNS TABLE(difficulty integer, name text, score integer, count integer, achieved bigint, players bigint)
LANGUAGE sql STABLE AS $$
    SELECT d.difficulty, t.name, t.score, t.count, t.achieved,
           (SELECT sum(c.players) FROM player_counts c WHERE c.difficulty = d.difficulty)::bigint
    FROM generate_series(1, 3) AS d(difficulty)
    LEFT JOIN LATERAL (
        SELECT p.name, b.score, b.count, b.achieved, b.identity
        FROM bests b JOIN players p USING (identity)
        WHERE b.difficulty = d.difficulty
        ORDER BY b.score DESC, b.achieved, b.identity LIMIT 5) t ON true
    ORDER BY d.difficulty, t.score DESC, t.achieved, t.identity
$$;

CREATE OR REPLACE FUNCTION orvanel_submit(p_identity text, p_name text, p_now bigint, p_scores integer[],
                                          p_counts integer[])
RETURNS TABLE(difficulty integer, name text, score integer, count integer, achieved bigint, players bigint)
LANGUAGE plpgsql AS $$
DECLARE
    d integer;
    inserted boolean;
BEGIN
    -- Locks the identity's row even when the name is unchanged: one identity's submissions
    -- through several servers take turns.
    INSERT INTO players AS p(identity, name) VALUES (p_identity, p_name)
        ON CONFLICT (identity) DO UPDATE SET name = excluded.name WHERE p.name <> excluded.name;
    PERFORM 1 FROM players p WHERE p.identity = p_identity FOR UPDATE;
    FOR d IN 1..3 LOOP
        CONTINUE WHEN p_scores[d] <= 0;
        inserted := NULL;
        INSERT INTO bests AS b(identity, difficulty, score, count, achieved)
            VALUES (p_identity, d, p_scores[d], greatest(p_counts[d], 0), p_now)
            ON CONFLICT ON CONSTRAINT bests_pkey DO UPDATE
                SET score = excluded.score, count = excluded.count, achieved = excluded.achieved
                WHERE excluded.score > b.score
            RETURNING b.xmax = 0 INTO inserted;
        IF inserted THEN
            UPDATE player_counts c SET players = c.players + 1
                WHERE c.difficulty = d AND c.slot = (hashtext(p_identity) & 15);
        END IF;
    END LOOP;
    RETURN QUERY SELECT * FROM orvanel_tables();
END
$$;

CREATE OR REPLACE FUNCTION orvanel_remove_player(p_identity text) RETURNS boolean
LANGUAGE plpgsql AS $$
DECLARE
    d integer;
BEGIN
    PERFORM 1 FROM players p WHERE p.identity = p_identity FOR UPDATE;
    IF NOT FOUND THEN
        RETURN false;
    END IF;
    FOR d IN 1..3 LOOP
        DELETE FROM bests b WHERE b.identity = p_identity AND b.difficulty = d;
        IF FOUND THEN
            UPDATE player_counts c SET players = c.players - 1
                WHERE c.difficulty = d AND c.slot = (hashtext(p_identity) & 15);
        END IF;
    END LOOP;
    DELETE FROM players p WHERE p.identity = p_identity;
    RETURN true;
END
$$;
)sql";

struct Statement {
    const char* name;
    const char* sql;
};

const Statement kSubmit{"submit", "SELECT * FROM orvanel_submit($1, $2, $3, $4, $5)"};
const Statement kTables{"tables", "SELECT * FROM orvanel_tables()"};
const Statement kTop{
    "top",
    "SELECT b.identity, p.name, b.score, b.count, b.achieved FROM bests b JOIN players p USING (identity) "
    "WHERE b.difficulty = $1 ORDER BY b.score DESC, b.achieved, b.identity OFFSET $2 LIMIT $3"};
// Rank = 1 + the entries ahead: equal scores rank by arrival, then by identity.
const Statement kPlayer{
    "player",
    "SELECT p.identity, p.name, b.difficulty, b.score, b.count, b.achieved, 1 + (SELECT count(*) FROM bests o "
    "WHERE o.difficulty = b.difficulty AND (o.score > b.score OR (o.score = b.score AND "
    "(o.achieved, o.identity) < (b.achieved, b.identity)))) FROM players p LEFT JOIN bests b USING (identity) "
    "WHERE p.identity = $1 ORDER BY b.difficulty"};
const Statement kRemove{"remove", "SELECT orvanel_remove_player($1)"};
// A hot standby answers but takes no writes.
const Statement kCheck{"check", "SELECT current_setting('transaction_read_only') = 'off' AND NOT pg_is_in_recovery()"};
const Statement kStatements[] = {kSubmit, kTables, kTop, kPlayer, kRemove, kCheck};

std::int64_t Number(const char* text) {
    std::int64_t value = 0;
    std::from_chars(text, text + std::char_traits<char>::length(text), value);
    return value;
}

// libpq's message on one line, for the log.
std::string Trimmed(const char* message) {
    std::string text;
    for (const char* c = message; *c; ++c) {
        if (*c != '\n' && *c != '\t')
            text += *c;
        else if (!text.empty() && text.back() != ' ')
            text += ' ';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

class PostgresStore::Result {
public:
    explicit Result(PGresult* result) : result_(result) {}
    bool Ok() const {
        ExecStatusType status = PQresultStatus(result_.get());
        return status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
    }
    std::string Error() const { return Trimmed(PQresultErrorMessage(result_.get())); }
    int Rows() const { return PQntuples(result_.get()); }
    bool Null(int row, int column) const { return PQgetisnull(result_.get(), row, column) != 0; }
    std::string Text(int row, int column) const { return PQgetvalue(result_.get(), row, column); }
    std::int64_t Integer(int row, int column) const { return Number(PQgetvalue(result_.get(), row, column)); }
    int Int(int row, int column) const { return static_cast<int>(Integer(row, column)); }

private:
    struct Clearer {
        void operator()(PGresult* result) const { PQclear(result); }
    };
    std::unique_ptr<PGresult, Clearer> result_;
};

void PostgresStore::Finisher::operator()(pg_conn* connection) const { PQfinish(connection); }

std::string PostgresLocation(const std::string& uri) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(uri.c_str(), &error);
    if (!options) {
        std::string message = error ? Trimmed(error) : "out of memory";
        PQfreemem(error);
        throw StoreError("PostgreSQL connection URI not understood: " + message);
    }
    std::string user, host, port, database;
    for (PQconninfoOption* option = options; option->keyword; ++option) {
        if (!option->val) continue;
        std::string keyword = option->keyword;
        if (keyword == "user") user = option->val;
        if (keyword == "host" || (keyword == "hostaddr" && host.empty())) host = option->val;
        if (keyword == "port") port = option->val;
        if (keyword == "dbname") database = option->val;
    }
    PQconninfoFree(options);
    std::string login = user.empty() ? "" : user + "@";
    // A unix socket folder cannot stand where a host name does.
    if (host.starts_with('/'))
        return "postgresql://" + login + "/" + database + "?host=" + host + (port.empty() ? "" : "&port=" + port);
    return "postgresql://" + login + host + (port.empty() ? "" : ":" + port) + "/" + database;
}

PostgresStore::PostgresStore(const std::string& uri) : uri_(uri), location_(PostgresLocation(uri)) { Connect(); }

PostgresStore::~PostgresStore() = default;

void PostgresStore::Connect() {
    // Defaults the URI may override: a bounded wait for the server and for every statement, so
    // a database that stops answering fails requests instead of holding a worker for ever.
    const char* keywords[] = {"connect_timeout", "options", "application_name", "dbname", nullptr};
    const char* values[] = {"10", "-c statement_timeout=10000 -c client_min_messages=warning", "orvanel-score-server",
                            uri_.c_str(), nullptr};
    connection_.reset(PQconnectdbParams(keywords, values, 1));
    std::string failure;
    if (!connection_)
        failure = "out of memory";
    else if (PQstatus(connection_.get()) != CONNECTION_OK)
        failure = Trimmed(PQerrorMessage(connection_.get()));
    if (failure.empty()) {
        Result schema(PQexec(connection_.get(), ("BEGIN;" + std::string(kSchema) + "COMMIT;").c_str()));
        if (!schema.Ok()) failure = "cannot create the tables: " + schema.Error();
    }
    for (const Statement& statement : kStatements) {
        if (!failure.empty()) break;
        Result prepared(PQprepare(connection_.get(), statement.name, statement.sql, 0, nullptr));
        if (!prepared.Ok()) failure = prepared.Error();
    }
    if (failure.empty()) return;
    // The next call starts over with a new connection.
    connection_.reset();
    Fail(failure);
}

void PostgresStore::Fail(const std::string& what) const { throw StoreError(location_ + ": " + what); }

PostgresStore::Result PostgresStore::RunOnce(const char* statement,
                                             const std::initializer_list<std::string>& parameters) {
    std::vector<const char*> values;
    for (const std::string& parameter : parameters) values.push_back(parameter.c_str());
    return Result(PQexecPrepared(connection_.get(), statement, static_cast<int>(values.size()), values.data(), nullptr,
                                 nullptr, 0));
}

PostgresStore::Result PostgresStore::Run(const char* statement, std::initializer_list<std::string> parameters) {
    if (!connection_) Connect();
    Result result = RunOnce(statement, parameters);
    if (!result.Ok() && PQstatus(connection_.get()) == CONNECTION_BAD) {
        Connect();
        result = RunOnce(statement, parameters);
    }
    if (!result.Ok()) Fail(result.Error());
    return result;
}

namespace {

std::string IntArray(const std::array<DifficultyBest, kDifficulties>& bests, int DifficultyBest::*field) {
    std::string text = "{";
    for (const DifficultyBest& best : bests) text += std::to_string(best.*field) + (&best == &bests.back() ? "}" : ",");
    return text;
}

}  // namespace

OnlineTables PostgresStore::TablesOf(const Result& rows) {
    OnlineTables tables;
    for (int row = 0; row < rows.Rows(); ++row) {
        size_t d = static_cast<size_t>(rows.Int(row, 0) - 1);
        if (d >= tables.top.size()) continue;
        tables.players[d] = rows.Int(row, 5);
        if (!rows.Null(row, 1))
            tables.top[d].push_back({rows.Text(row, 1), rows.Int(row, 2), rows.Int(row, 3), rows.Integer(row, 4)});
    }
    return tables;
}

OnlineTables PostgresStore::Submit(const Submission& submission, std::int64_t nowMillis) {
    // Submitting again with the same time changes nothing more, so a retry after a lost
    // connection is safe.
    return TablesOf(Run(kSubmit.name, {submission.identity, submission.name, std::to_string(nowMillis),
                                       IntArray(submission.bests, &DifficultyBest::score),
                                       IntArray(submission.bests, &DifficultyBest::count)}));
}

OnlineTables PostgresStore::Tables() { return TablesOf(Run(kTables.name, {})); }

std::vector<RankedEntry> PostgresStore::Top(int difficulty, int offset, int limit) {
    Result rows = Run(kTop.name, {std::to_string(difficulty), std::to_string(offset), std::to_string(limit)});
    std::vector<RankedEntry> entries;
    for (int row = 0; row < rows.Rows(); ++row)
        entries.push_back({offset + row + 1, rows.Text(row, 0), rows.Text(row, 1), rows.Int(row, 2), rows.Int(row, 3),
                           rows.Integer(row, 4)});
    return entries;
}

std::optional<PlayerStanding> PostgresStore::Player(std::string_view identity) {
    Result rows = Run(kPlayer.name, {std::string(identity)});
    if (rows.Rows() == 0) return std::nullopt;
    PlayerStanding standing{rows.Text(0, 0), rows.Text(0, 1), {}};
    for (int row = 0; row < rows.Rows(); ++row) {
        if (rows.Null(row, 2)) continue;
        size_t d = static_cast<size_t>(rows.Int(row, 2) - 1);
        if (d >= standing.best.size()) continue;
        standing.best[d] = RankedEntry{rows.Int(row, 6), standing.identity, standing.name,
                                       rows.Int(row, 3), rows.Int(row, 4),  rows.Integer(row, 5)};
    }
    return standing;
}

bool PostgresStore::RemovePlayer(std::string_view identity) {
    Result removed = Run(kRemove.name, {std::string(identity)});
    return removed.Rows() == 1 && removed.Text(0, 0) == "t";
}

void PostgresStore::Check() {
    Result writable = Run(kCheck.name, {});
    if (writable.Rows() != 1 || writable.Text(0, 0) != "t")
        Fail("the database takes no writes (read-only or a standby)");
}

}  // namespace scoreserver
