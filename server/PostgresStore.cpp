/*
 * Keeps the score tables in PostgreSQL. Each new connection first runs kSchema in one transaction,
 * which creates or upgrades the tables and replaces the orvanel_* functions, then prepares the
 * named statements of StatementsFor, so every later call is one PQexecPrepared of a name. Run is
 * the one path to the database: it connects when there is no connection, tries once more on a new
 * connection when the old one went bad, and turns any failure into a StoreError naming the
 * location without its password. Result owns each PGresult, and the public methods map its
 * columns, by position, to the store's types.
 */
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

-- Verified scores and the uploaded replays, added to a database of any earlier version. The
-- verified score is kept beside the best so that a higher unverified claim never takes its place.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM information_schema.columns WHERE table_schema = current_schema()
                   AND table_name = 'bests' AND column_name = 'verified_replay') THEN
        ALTER TABLE bests ADD COLUMN verified_score integer NOT NULL DEFAULT 0,
                          ADD COLUMN verified_count integer NOT NULL DEFAULT 0,
                          ADD COLUMN verified_achieved bigint NOT NULL DEFAULT 0,
                          ADD COLUMN verified_replay bigint;
        CREATE INDEX bests_verified_rank ON bests(difficulty, verified_score DESC, verified_achieved, identity)
            WHERE verified_replay IS NOT NULL;
        ALTER TABLE player_counts ADD COLUMN verified bigint NOT NULL DEFAULT 0;
    END IF;
END
$$;
CREATE TABLE IF NOT EXISTS replays(
    id bigserial PRIMARY KEY,
    identity text NOT NULL,
    difficulty integer NOT NULL,
    name text NOT NULL,
    score integer NOT NULL,
    updates integer NOT NULL,
    verdict text NOT NULL,
    reason text NOT NULL,
    game_version text NOT NULL,
    received bigint NOT NULL,
    bytes bytea NOT NULL
);
CREATE INDEX IF NOT EXISTS replays_run ON replays(identity, difficulty, verdict, score);

-- What bounds the runs kept: only valid runs keep their bytes (those of earlier databases that
-- verified nothing are dropped), each upload is found again by the hash of its bytes, the
-- fingerprint of each valid run's input names the one identity it counts for, and the bytes kept
-- are counted per client address and day.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM information_schema.columns WHERE table_schema = current_schema()
                   AND table_name = 'replays' AND column_name = 'bytes_hash') THEN
        ALTER TABLE replays ADD COLUMN awards integer NOT NULL DEFAULT 0,
                            ADD COLUMN size bigint NOT NULL DEFAULT 0,
                            ADD COLUMN bytes_hash text NOT NULL DEFAULT '',
                            ADD COLUMN client text NOT NULL DEFAULT '';
        UPDATE replays SET size = length(bytes);
        UPDATE replays SET bytes = ''::bytea WHERE verdict <> 'valid';
        CREATE INDEX replays_bytes ON replays(bytes_hash);
    END IF;
END
$$;
CREATE TABLE IF NOT EXISTS run_prints(
    fingerprint text PRIMARY KEY,
    identity text NOT NULL
);
CREATE INDEX IF NOT EXISTS run_prints_identity ON run_prints(identity);
CREATE TABLE IF NOT EXISTS kept_bytes(
    day bigint NOT NULL,
    client text NOT NULL,
    bytes bigint NOT NULL,
    PRIMARY KEY(day, client)
);
-- Earlier versions of the functions whose parameters changed.
DROP FUNCTION IF EXISTS orvanel_mark_verified(text, integer, bigint);
DROP FUNCTION IF EXISTS orvanel_add_replay(text, integer, text, integer, integer, text, text, text, bigint, bytea,
                                           integer);

-- Per difficulty the five best (a row with no name when nobody holds a place there), each row
-- with the difficulty's player count; p_verified ranks each identity's verified score alone.
CREATE OR REPLACE FUNCTION orvanel_board(p_verified boolean)
RETURNS TABLE(difficulty integer, name text, score integer, count integer, achieved bigint, verified boolean,
              players bigint)
LANGUAGE sql STABLE AS $$
    SELECT d.difficulty, t.name, t.score, t.count, t.achieved, t.verified,
           (SELECT CASE WHEN p_verified THEN sum(c.verified) ELSE sum(c.players) END
            FROM player_counts c WHERE c.difficulty = d.difficulty)::bigint
    FROM generate_series(1, 3) AS d(difficulty)
    LEFT JOIN LATERAL (
        (SELECT p.name, b.score, b.count, b.achieved, b.identity,
                b.verified_replay IS NOT NULL AND b.verified_score = b.score AS verified
         FROM bests b JOIN players p USING (identity)
         WHERE b.difficulty = d.difficulty AND NOT p_verified
         ORDER BY b.score DESC, b.achieved, b.identity LIMIT 5)
        UNION ALL
        (SELECT p.name, b.verified_score, b.verified_count, b.verified_achieved, b.identity, true
         FROM bests b JOIN players p USING (identity)
         WHERE b.difficulty = d.difficulty AND p_verified AND b.verified_replay IS NOT NULL
         ORDER BY b.verified_score DESC, b.verified_achieved, b.identity LIMIT 5)) t ON true
    ORDER BY d.difficulty, t.score DESC, t.achieved, t.identity
$$;

-- The run's score becomes the verified one, with the run's count; the best rises to it when
-- below. A verified score equal to the best arrived when the best did. The identity is counted
-- among the verified once.
CREATE OR REPLACE FUNCTION orvanel_mark_verified(p_identity text, p_difficulty integer, p_score integer,
                                                 p_awards integer, p_at bigint, p_replay bigint)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    was_verified boolean;
BEGIN
    SELECT b.verified_replay IS NOT NULL INTO was_verified FROM bests b
        WHERE b.identity = p_identity AND b.difficulty = p_difficulty;
    UPDATE bests b SET count = CASE WHEN b.score <= p_score THEN p_awards ELSE b.count END,
                       achieved = CASE WHEN b.score < p_score THEN p_at ELSE b.achieved END,
                       verified_achieved = CASE WHEN b.score = p_score THEN b.achieved ELSE p_at END,
                       score = greatest(b.score, p_score),
                       verified_score = p_score, verified_count = p_awards, verified_replay = p_replay
        WHERE b.identity = p_identity AND b.difficulty = p_difficulty;
    IF NOT was_verified THEN
        UPDATE player_counts c SET verified = c.verified + 1
            WHERE c.difficulty = p_difficulty AND c.slot = (hashtext(p_identity) & 15);
    END IF;
END
$$;

CREATE OR REPLACE FUNCTION orvanel_submit_bests(p_identity text, p_name text, p_now bigint, p_scores integer[],
                                                p_counts integer[], p_verified boolean)
RETURNS TABLE(difficulty integer, name text, score integer, count integer, achieved bigint, verified boolean,
              players bigint)
LANGUAGE plpgsql AS $$
DECLARE
    d integer;
    inserted boolean;
    run bigint;
    run_awards integer;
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
        CONTINUE WHEN inserted IS NULL;
        IF inserted THEN
            UPDATE player_counts c SET players = c.players + 1
                WHERE c.difficulty = d AND c.slot = (hashtext(p_identity) & 15);
        END IF;
        -- Its replay may have come first.
        SELECT r.id, r.awards INTO run, run_awards FROM replays r
            WHERE r.identity = p_identity AND r.difficulty = d AND r.verdict = 'valid' AND r.score = p_scores[d]
            ORDER BY r.id LIMIT 1;
        IF FOUND THEN
            PERFORM orvanel_mark_verified(p_identity, d, p_scores[d], run_awards, p_now, run);
        END IF;
    END LOOP;
    RETURN QUERY SELECT * FROM orvanel_board(p_verified);
END
$$;

-- Keeps an upload (its bytes only when valid and not a copy), marks the score it verifies, counts
-- the bytes kept for its client and day, and keeps of the identity's replays of that difficulty
-- only the verified one and the p_keep latest.
CREATE OR REPLACE FUNCTION orvanel_add_replay(p_identity text, p_difficulty integer, p_name text, p_score integer,
                                              p_updates integer, p_verdict text, p_reason text,
                                              p_game_version text, p_received bigint, p_bytes bytea, p_keep integer,
                                              p_awards integer, p_fingerprint text, p_bytes_hash text,
                                              p_client text, p_copied_reason text)
RETURNS TABLE(id bigint, verified boolean, copied boolean)
LANGUAGE plpgsql AS $$
DECLARE
    run bigint;
    print_owner text;
    is_copy boolean := false;
    kept boolean;
    best_run bigint;
    best_verified_score integer;
    matches boolean := false;
BEGIN
    PERFORM 1 FROM players p WHERE p.identity = p_identity FOR UPDATE;
    IF p_verdict = 'valid' AND p_fingerprint <> '' THEN
        -- The first identity to upload the input holds it, whichever transaction commits first.
        INSERT INTO run_prints(fingerprint, identity) VALUES (p_fingerprint, p_identity) ON CONFLICT DO NOTHING;
        SELECT f.identity INTO print_owner FROM run_prints f WHERE f.fingerprint = p_fingerprint;
        is_copy := print_owner <> p_identity;
    END IF;
    kept := p_verdict = 'valid' AND NOT is_copy;
    INSERT INTO replays AS r(identity, difficulty, name, score, updates, verdict, reason, game_version, received,
                             bytes, awards, size, bytes_hash, client)
        VALUES (p_identity, p_difficulty, p_name, p_score, p_updates,
                CASE WHEN is_copy THEN 'copied' ELSE p_verdict END,
                CASE WHEN is_copy THEN p_copied_reason ELSE p_reason END, p_game_version, p_received,
                CASE WHEN kept THEN p_bytes ELSE ''::bytea END, p_awards, length(p_bytes), p_bytes_hash, p_client)
        RETURNING r.id INTO run;
    IF kept THEN
        INSERT INTO kept_bytes AS k(day, client, bytes) VALUES (p_received / 86400000, p_client, length(p_bytes))
            ON CONFLICT ON CONSTRAINT kept_bytes_pkey DO UPDATE SET bytes = k.bytes + excluded.bytes;
        DELETE FROM kept_bytes k WHERE k.day < p_received / 86400000 - 1;
        SELECT b.verified_replay, b.verified_score INTO best_run, best_verified_score
            FROM bests b WHERE b.identity = p_identity AND b.difficulty = p_difficulty FOR UPDATE;
        IF FOUND THEN
            -- A score verified by an earlier run keeps that run.
            IF best_run IS NULL OR best_verified_score < p_score THEN
                PERFORM orvanel_mark_verified(p_identity, p_difficulty, p_score, p_awards, p_received, run);
                best_verified_score := p_score;
            END IF;
            matches := best_verified_score = p_score;
        END IF;
    END IF;
    DELETE FROM replays r WHERE r.identity = p_identity AND r.difficulty = p_difficulty
        AND r.id NOT IN (SELECT k.id FROM replays k WHERE k.identity = p_identity AND k.difficulty = p_difficulty
                         ORDER BY k.id DESC LIMIT p_keep)
        AND r.id IS DISTINCT FROM (SELECT b.verified_replay FROM bests b
                                   WHERE b.identity = p_identity AND b.difficulty = p_difficulty);
    RETURN QUERY SELECT run, matches, is_copy;
END
$$;

-- Each identity's signing key, bound by the first valid signature naming the identity, and the
-- time of its latest accepted claim (-1 before the first), so that an old claim sent again
-- cannot undo a later one.
CREATE TABLE IF NOT EXISTS player_keys(
    identity text PRIMARY KEY,
    public_key text NOT NULL,
    last_claim bigint NOT NULL DEFAULT -1
);

-- 'open', 'bound', 'accepted', 'other-key' or 'stale' (see KeyCheck); p_key is NULL for an
-- unsigned request, p_claim NULL for an upload. The identity's checks take turns until their
-- transactions end, even while no row of it exists yet to lock.
CREATE OR REPLACE FUNCTION orvanel_check_key(p_identity text, p_key text, p_claim bigint) RETURNS text
LANGUAGE plpgsql AS $$
DECLARE
    bound_key text;
    last bigint;
BEGIN
    PERFORM pg_advisory_xact_lock(514014, hashtext(p_identity));
    SELECT k.public_key, k.last_claim INTO bound_key, last FROM player_keys k WHERE k.identity = p_identity;
    IF p_key IS NULL THEN
        RETURN CASE WHEN FOUND THEN 'bound' ELSE 'open' END;
    END IF;
    IF NOT FOUND THEN
        INSERT INTO player_keys(identity, public_key, last_claim) VALUES (p_identity, p_key, coalesce(p_claim, -1));
        RETURN 'accepted';
    END IF;
    IF bound_key <> p_key THEN
        RETURN 'other-key';
    END IF;
    IF p_claim IS NOT NULL THEN
        IF p_claim <= last THEN
            RETURN 'stale';
        END IF;
        UPDATE player_keys k SET last_claim = p_claim WHERE k.identity = p_identity;
    END IF;
    RETURN 'accepted';
END
$$;

-- orvanel_submit_bests when the key check lets the submission through, else the board alone;
-- each row also says how the check went.
CREATE OR REPLACE FUNCTION orvanel_submit_checked(p_identity text, p_key text, p_claim bigint, p_name text,
                                                  p_now bigint, p_scores integer[], p_counts integer[],
                                                  p_verified boolean)
RETURNS TABLE(difficulty integer, name text, score integer, count integer, achieved bigint, verified boolean,
              players bigint, key_check text)
LANGUAGE plpgsql AS $$
DECLARE
    outcome text := orvanel_check_key(p_identity, p_key, p_claim);
BEGIN
    IF outcome IN ('open', 'accepted') THEN
        RETURN QUERY SELECT s.*, outcome FROM orvanel_submit_bests(p_identity, p_name, p_now, p_scores, p_counts,
                                                                   p_verified) s;
    ELSE
        RETURN QUERY SELECT b.*, outcome FROM orvanel_board(p_verified) b;
    END IF;
END
$$;

CREATE OR REPLACE FUNCTION orvanel_remove_player(p_identity text) RETURNS boolean
LANGUAGE plpgsql AS $$
DECLARE
    d integer;
    known boolean;
    was_verified boolean;
BEGIN
    PERFORM 1 FROM players p WHERE p.identity = p_identity FOR UPDATE;
    known := FOUND;
    DELETE FROM replays r WHERE r.identity = p_identity;
    DELETE FROM run_prints f WHERE f.identity = p_identity;
    DELETE FROM player_keys k WHERE k.identity = p_identity;
    known := known OR FOUND;
    IF NOT known THEN
        RETURN false;
    END IF;
    FOR d IN 1..3 LOOP
        DELETE FROM bests b WHERE b.identity = p_identity AND b.difficulty = d
            RETURNING b.verified_replay IS NOT NULL INTO was_verified;
        IF FOUND THEN
            UPDATE player_counts c SET players = c.players - 1,
                                       verified = c.verified - (CASE WHEN was_verified THEN 1 ELSE 0 END)
                WHERE c.difficulty = d AND c.slot = (hashtext(p_identity) & 15);
        END IF;
    END LOOP;
    DELETE FROM players p WHERE p.identity = p_identity;
    RETURN true;
END
$$;
)sql";

using Statement = std::pair<const char*, std::string>;  // name and SQL

// The statements every connection prepares, ranking as the store ranks.
std::vector<Statement> StatementsFor(Ranking ranking) {
    // The ranking is written into the statement texts rather than sent as a parameter, so a
    // connection's prepared statements rank one way for the store's whole life: VerifiedOnly
    // passes true to orvanel_board and orvanel_submit_bests, AllScores false.
    std::string verified = ranking == Ranking::VerifiedOnly ? "true" : "false";
    // Prepared statement names belong to one connection, so Connect prepares this whole list again
    // on each new one; Run refers to statements by these names. Parameters travel as text and the
    // server reads them by the types of the functions they are passed to, so an array goes as
    // "{120,0,45}".
    return {
        {"submit", "SELECT * FROM orvanel_submit_bests($1, $2, $3, $4, $5, " + verified + ")"},
        {"tables", "SELECT * FROM orvanel_board(" + verified + ")"},
        {"top", RankingSql("SELECT b.identity, p.name, $SCORE, $COUNT, $ACHIEVED, $VERIFIED, $REPLAY FROM bests b "
                           "JOIN players p USING (identity) WHERE b.difficulty = $1 AND $HELD "
                           "ORDER BY $SCORE DESC, $ACHIEVED, b.identity OFFSET $2 LIMIT $3",
                           ranking)},
        // Rank = 1 + the entries ahead: equal scores rank by arrival, then by identity.
        {"player",
         RankingSql("SELECT p.identity, p.name, b.difficulty, $SCORE, $COUNT, $ACHIEVED, 1 + (SELECT count(*) "
                    "FROM bests o WHERE o.difficulty = b.difficulty AND $O_HELD AND ($O_SCORE > $SCORE OR "
                    "($O_SCORE = $SCORE AND ($O_ACHIEVED, o.identity) < ($ACHIEVED, b.identity)))), $VERIFIED, "
                    "$REPLAY FROM players p LEFT JOIN bests b ON b.identity = p.identity AND $HELD "
                    "WHERE p.identity = $1 ORDER BY b.difficulty",
                    ranking)},
        {"remove", "SELECT orvanel_remove_player($1)"},
        // An empty key or claim time stands for none.
        {"check_key", "SELECT orvanel_check_key($1, NULLIF($2, ''), NULLIF($3, '')::bigint)"},
        {"submit_checked", "SELECT * FROM orvanel_submit_checked($1, NULLIF($2, ''), NULLIF($3, '')::bigint, $4, $5, "
                           "$6, $7, " + verified + ")"},
        {"add_replay",
         "SELECT * FROM orvanel_add_replay($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16)"},
        {"find_upload",
         "SELECT r.id, r.identity, r.difficulty, r.verdict, r.score, r.updates, r.reason, "
         "coalesce(b.verified_replay IS NOT NULL AND b.verified_score = r.score, false) FROM replays r "
         "LEFT JOIN bests b ON b.identity = r.identity AND b.difficulty = r.difficulty WHERE r.bytes_hash = $1 "
         "ORDER BY r.id DESC LIMIT 1"},
        {"kept_bytes", "SELECT coalesce((SELECT bytes FROM kept_bytes WHERE day = $1 AND client = $2), 0)"},
        // Read in binary: the file as it is, the rest as text.
        {"replay", "SELECT name, difficulty::text, bytes FROM replays WHERE id = $1 AND verdict = 'valid'"},
        // A hot standby answers but takes no writes.
        {"check", "SELECT current_setting('transaction_read_only') = 'off' AND NOT pg_is_in_recovery()"},
    };
}

// The result of from_chars is not checked: text that is not a number, and the empty text libpq
// gives for NULL, read as 0. Result's Integer and Int go through here, so a NULL replay id reads
// as 0.
std::int64_t Number(const char* text) {
    std::int64_t value = 0;
    std::from_chars(text, text + std::char_traits<char>::length(text), value);
    return value;
}

// libpq's message on one line, for the log.
std::string Trimmed(const char* message) {
    // Each newline or tab becomes one space unless the text is empty or already ends in one, and
    // trailing spaces are cut: "ERROR: x\nDETAIL: y\n" becomes "ERROR: x DETAIL: y".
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

// Owns one PGresult and clears it when destroyed; being move-only through its unique_ptr, it can
// be returned from Run and reassigned there, the old result cleared, without clearing one twice.
class PostgresStore::Result {
public:
    explicit Result(PGresult* result) : result_(result) {}
    // Statements returning rows end in TUPLES_OK and the rest in COMMAND_OK; any other status, an
    // error above all, counts as failed.
    bool Ok() const {
        ExecStatusType status = PQresultStatus(result_.get());
        return status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
    }
    std::string Error() const { return Trimmed(PQresultErrorMessage(result_.get())); }
    int Rows() const { return PQntuples(result_.get()); }
    bool Null(int row, int column) const { return PQgetisnull(result_.get(), row, column) != 0; }
    // PQgetvalue gives an empty text for NULL, so a caller that must tell NULL apart asks Null
    // first, as TablesOf does for the name.
    std::string Text(int row, int column) const { return PQgetvalue(result_.get(), row, column); }
    // A column read in binary, as it is.
    std::string Bytes(int row, int column) const {
        // Uses the length libpq reports, so zero bytes inside a replay file survive, where Text
        // would stop at the first one.
        return std::string(PQgetvalue(result_.get(), row, column),
                           static_cast<size_t>(PQgetlength(result_.get(), row, column)));
    }
    std::int64_t Integer(int row, int column) const { return Number(PQgetvalue(result_.get(), row, column)); }
    // Narrows with a plain cast; callers use it for difficulties, scores, counts and ranks.
    int Int(int row, int column) const { return static_cast<int>(Integer(row, column)); }

private:
    struct Clearer {
        void operator()(PGresult* result) const { PQclear(result); }
    };
    std::unique_ptr<PGresult, Clearer> result_;
};

// PQfinish closes the connection and frees its memory; connection_ calls it on reset and on
// destruction.
void PostgresStore::Finisher::operator()(pg_conn* connection) const { PQfinish(connection); }

std::string PostgresLocation(const std::string& uri) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(uri.c_str(), &error);
    if (!options) {
        // A null error message is reported as out of memory; PQfreemem accepts the null.
        std::string message = error ? Trimmed(error) : "out of memory";
        PQfreemem(error);
        throw StoreError("PostgreSQL connection URI not understood: " + message);
    }
    std::string user, host, port, database;
    for (PQconninfoOption* option = options; option->keyword; ++option) {
        // Settings the URI leaves unset come with a null value.
        if (!option->val) continue;
        std::string keyword = option->keyword;
        if (keyword == "user") user = option->val;
        // A host keyword replaces a hostaddr already seen, and hostaddr is taken only while no
        // host was found, so host wins when both are given.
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

// Connects at once, so a store that cannot reach its database, create its tables or prepare its
// statements throws from the constructor.
PostgresStore::PostgresStore(const std::string& uri, Ranking ranking)
    : uri_(uri), location_(PostgresLocation(uri)), statements_(StatementsFor(ranking)) {
    Connect();
}

PostgresStore::~PostgresStore() = default;

void PostgresStore::Connect() {
    // Defaults the URI may override: a bounded wait for the server and for every statement, so
    // a database that stops answering fails requests instead of holding a worker for ever.
    const char* keywords[] = {"connect_timeout", "options", "application_name", "dbname", nullptr};
    // connect_timeout counts seconds and statement_timeout milliseconds, so both bound a wait at
    // 10 s; client_min_messages=warning keeps notices, such as those of CREATE IF NOT EXISTS on
    // tables that exist, away from the client. Passing the URI last as dbname with expand_dbname
    // set to 1 is what lets its own settings replace these.
    const char* values[] = {"10", "-c statement_timeout=10000 -c client_min_messages=warning", "orvanel-score-server",
                            uri_.c_str(), nullptr};
    connection_.reset(PQconnectdbParams(keywords, values, 1));
    std::string failure;
    // PQconnectdbParams returns null only when it cannot allocate; a failed connection otherwise
    // still comes back, and PQstatus tells.
    if (!connection_)
        failure = "out of memory";
    else if (PQstatus(connection_.get()) != CONNECTION_OK)
        failure = Trimmed(PQerrorMessage(connection_.get()));
    if (failure.empty()) {
        // BEGIN and COMMIT wrap the schema so a failing step leaves no half-made tables, and the
        // advisory lock it takes first lasts until COMMIT, so servers starting together against
        // one database create and upgrade the tables one after another. PQexec stops at the first
        // failing command and returns that error.
        Result schema(PQexec(connection_.get(), ("BEGIN;" + std::string(kSchema) + "COMMIT;").c_str()));
        if (!schema.Ok()) failure = "cannot create the tables: " + schema.Error();
    }
    // Each statement is prepared on this connection, stopping at the first failure.
    for (const Statement& statement : statements_) {
        if (!failure.empty()) break;
        Result prepared(PQprepare(connection_.get(), statement.first, statement.second.c_str(), 0, nullptr));
        if (!prepared.Ok()) failure = prepared.Error();
    }
    if (failure.empty()) return;
    // The next call starts over with a new connection.
    connection_.reset();
    // Fail throws, prefixing the location.
    Fail(failure);
}

// Every error this store raises passes through here, prefixed with the password-free location.
void PostgresStore::Fail(const std::string& what) const { throw StoreError(location_ + ": " + what); }

PostgresStore::Result PostgresStore::RunOnce(const char* statement, const Call& call) {
    // The vectors only point into call.parameters, which lives until PQexecPrepared returns. Text
    // parameters rely on the terminating null that std::string keeps after its data; libpq reads
    // the lengths only for the binary one.
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const std::string& parameter : call.parameters) {
        // binaryParameter is the index of the one parameter sent as raw bytes, AddReplay's replay
        // file at 9, so a bytea arrives without escaping; -1 sends every parameter as text.
        bool binary = static_cast<int>(values.size()) == call.binaryParameter;
        values.push_back(parameter.data());
        lengths.push_back(static_cast<int>(parameter.size()));
        formats.push_back(binary ? 1 : 0);
    }
    // The last argument asks for every result column in binary, or every one in text.
    return Result(PQexecPrepared(connection_.get(), statement, static_cast<int>(values.size()), values.data(),
                                 lengths.data(), formats.data(), call.binaryResult ? 1 : 0));
}

PostgresStore::Result PostgresStore::Run(const char* statement, const Call& call) {
    // After a failed Connect the connection is null, so the next call starts over.
    if (!connection_) Connect();
    Result result = RunOnce(statement, call);
    // Only a connection that went bad is tried again, and once: a dropped connection or a
    // restarted server gets a new connection and the statement again, while a statement refused on
    // a live connection fails at once. A repeat may follow a statement that committed before the
    // loss; Submit and SubmitChecked say how that turns out for them. A failing reconnect throws
    // from Connect.
    if (!result.Ok() && PQstatus(connection_.get()) == CONNECTION_BAD) {
        Connect();
        result = RunOnce(statement, call);
    }
    // Any remaining failure throws, so a Result that returns is always Ok.
    if (!result.Ok()) Fail(result.Error());
    return result;
}

// The short form for text parameters and text results.
PostgresStore::Result PostgresStore::Run(const char* statement, std::initializer_list<std::string> parameters) {
    return Run(statement, Call{parameters});
}

namespace {

// Writes one field of every difficulty as an array literal PostgreSQL reads into integer[]: scores
// 120, 0 and 45 become "{120,0,45}", and orvanel_submit_bests skips a difficulty whose score is 0
// or below. The last element is found by address so that it gets the closing brace.
std::string IntArray(const std::array<DifficultyBest, kDifficulties>& bests, int DifficultyBest::*field) {
    std::string text = "{";
    for (const DifficultyBest& best : bests) text += std::to_string(best.*field) + (&best == &bests.back() ? "}" : ",");
    return text;
}

}  // namespace

// Reads rows shaped as orvanel_board returns them: difficulty, name, score, count, achieved,
// verified, players. Each difficulty has a row even when nobody holds a place there, with a NULL
// name; such a row still sets the player count but adds no entry. Rows arrive in rank order, so
// push_back keeps each top list ranked.
OnlineTables PostgresStore::TablesOf(const Result& rows) {
    OnlineTables tables;
    for (int row = 0; row < rows.Rows(); ++row) {
        // d is unsigned, so a difficulty of 0 or below wraps to a huge value and is skipped like
        // one past the end.
        size_t d = static_cast<size_t>(rows.Int(row, 0) - 1);
        if (d >= tables.top.size()) continue;
        tables.players[d] = rows.Int(row, 6);
        // Booleans read as text come back as t or f.
        if (!rows.Null(row, 1))
            tables.top[d].push_back({rows.Text(row, 1), rows.Int(row, 2), rows.Int(row, 3), rows.Integer(row, 4),
                                     rows.Text(row, 5) == "t"});
    }
    return tables;
}

OnlineTables PostgresStore::Submit(const Submission& submission, std::int64_t nowMillis) {
    // Submitting again with the same time changes nothing more, so a retry after a lost
    // connection is safe.
    return TablesOf(Run("submit", {submission.identity, submission.name, std::to_string(nowMillis),
                                   IntArray(submission.bests, &DifficultyBest::score),
                                   IntArray(submission.bests, &DifficultyBest::count)}));
}

namespace {

// As the "check_key" and "submit_checked" statements take a signer: "" for none.
std::pair<std::string, std::string> SignerParameters(const std::optional<Signer>& signer) {
    // No signer sends two empty texts, which the statements turn into NULL: an unsigned request,
    // answered open or bound. A signer without a claim time sends only the key, the form an upload
    // uses.
    if (!signer) return {};
    return {signer->publicKey, signer->claimTime ? std::to_string(*signer->claimTime) : ""};
}

// Any text other than the five the function returns gives nullopt, on which the callers fail.
std::optional<KeyCheck> KeyCheckOf(const std::string& text) {
    if (text == "open") return KeyCheck::Open;
    if (text == "bound") return KeyCheck::Bound;
    if (text == "accepted") return KeyCheck::Accepted;
    if (text == "other-key") return KeyCheck::OtherKey;
    if (text == "stale") return KeyCheck::Stale;
    return std::nullopt;
}

}  // namespace

// Not a pure read: orvanel_check_key binds the key on an identity's first signed use and moves its
// claim time forward.
KeyCheck PostgresStore::CheckKey(std::string_view identity, const std::optional<Signer>& signer) {
    auto [key, claim] = SignerParameters(signer);
    Result checked = Run("check_key", {std::string(identity), key, claim});
    std::optional<KeyCheck> check = checked.Rows() == 1 ? KeyCheckOf(checked.Text(0, 0)) : std::nullopt;
    if (!check) Fail("no key check from orvanel_check_key");
    return *check;
}

CheckedTables PostgresStore::SubmitChecked(const Submission& submission, const std::optional<Signer>& signer,
                                           std::int64_t nowMillis) {
    // Sent again after a lost connection, a claim that took effect is refused as stale: the
    // game's next claim carries a later time.
    auto [key, claim] = SignerParameters(signer);
    // Column 7 is key_check, the same in every row, so the first row gives it; the first seven
    // columns have the board's shape that TablesOf reads. With no rows there is no check to read
    // and the call fails.
    Result rows = Run("submit_checked", {submission.identity, key, claim, submission.name, std::to_string(nowMillis),
                                         IntArray(submission.bests, &DifficultyBest::score),
                                         IntArray(submission.bests, &DifficultyBest::count)});
    std::optional<KeyCheck> check = rows.Rows() > 0 ? KeyCheckOf(rows.Text(0, 7)) : std::nullopt;
    if (!check) Fail("no key check from orvanel_submit_checked");
    return {*check, TablesOf(rows)};
}

// No parameters: the ranking is already in the statement text.
OnlineTables PostgresStore::Tables() { return TablesOf(Run("tables", Call{})); }

// Ranks are counted from the offset, so with offset 20 the first row is rank 21, and equal scores
// take distinct ranks in the order of arrival, then identity, that the query sorts by.
std::vector<RankedEntry> PostgresStore::Top(int difficulty, int offset, int limit) {
    Result rows = Run("top", {std::to_string(difficulty), std::to_string(offset), std::to_string(limit)});
    std::vector<RankedEntry> entries;
    for (int row = 0; row < rows.Rows(); ++row)
        entries.push_back({offset + row + 1, rows.Text(row, 0), rows.Text(row, 1), rows.Int(row, 2), rows.Int(row, 3),
                           rows.Integer(row, 4), rows.Text(row, 5) == "t", rows.Integer(row, 6)});
    return entries;
}

std::optional<PlayerStanding> PostgresStore::Player(std::string_view identity) {
    // The query starts from players with a LEFT JOIN to bests, so a known player without scores
    // gives one row whose difficulty is NULL, and an unknown identity gives none.
    Result rows = Run("player", {std::string(identity)});
    if (rows.Rows() == 0) return std::nullopt;
    PlayerStanding standing{rows.Text(0, 0), rows.Text(0, 1), {}};
    for (int row = 0; row < rows.Rows(); ++row) {
        if (rows.Null(row, 2)) continue;
        size_t d = static_cast<size_t>(rows.Int(row, 2) - 1);
        if (d >= standing.best.size()) continue;
        // Columns here are 0 identity, 1 name, 2 difficulty, 3 score, 4 count, 5 achieved, 6 rank,
        // 7 verified, 8 replay; the rank comes from the database's count of entries ahead, not
        // from the row order as in Top.
        standing.best[d] = RankedEntry{rows.Int(row, 6),     standing.identity,         standing.name,
                                       rows.Int(row, 3),     rows.Int(row, 4),          rows.Integer(row, 5),
                                       rows.Text(row, 7) == "t", rows.Integer(row, 8)};
    }
    return standing;
}

// orvanel_remove_player answers true when the identity had a players row or a bound key; its
// replays and fingerprints are deleted in either case.
bool PostgresStore::RemovePlayer(std::string_view identity) {
    Result removed = Run("remove", {std::string(identity)});
    return removed.Rows() == 1 && removed.Text(0, 0) == "t";
}

FiledReplay PostgresStore::AddReplay(const UploadedReplay& replay) {
    // Parameters follow orvanel_add_replay's order; the replay file is the tenth, index 9, the one
    // given after the list to go in binary. kRecentReplays becomes p_keep, how many of the
    // identity's latest replays of that difficulty stay besides the verified one, and
    // kCopiedReason is the reason filed for a run whose input another identity uploaded first.
    Call call{{replay.identity, std::to_string(replay.difficulty), replay.name, std::to_string(replay.score),
               std::to_string(replay.updates), VerdictText(replay.verdict), replay.reason, replay.gameVersion,
               std::to_string(replay.received), replay.bytes, std::to_string(kRecentReplays),
               std::to_string(replay.awards), replay.fingerprint, replay.bytesHash, replay.client,
               std::string(kCopiedReason)},
              9};
    Result filed = Run("add_replay", call);
    if (filed.Rows() != 1) Fail("no row from orvanel_add_replay");
    // The row holds the new replay's id, whether the identity's verified score equals this run's,
    // and whether the run was filed as copied.
    return {filed.Integer(0, 0), filed.Text(0, 1) == "t", filed.Text(0, 2) == "t"};
}

std::optional<FiledVerdict> PostgresStore::FindUpload(std::string_view bytesHash) {
    // The newest upload whose bytes hash matches, as ORDER BY id DESC LIMIT 1 picks it.
    Result rows = Run("find_upload", {std::string(bytesHash)});
    if (rows.Rows() != 1) return std::nullopt;
    std::optional<ReplayVerdict> verdict = VerdictNamed(rows.Text(0, 3));
    // A verdict text VerdictNamed does not know counts as no upload found.
    if (!verdict) return std::nullopt;
    // Column 7 is true when the identity's verified score equals this upload's score; only a valid
    // upload is taken as the verified best.
    bool verifiedBest = *verdict == ReplayVerdict::Valid && rows.Text(0, 7) == "t";
    return FiledVerdict{rows.Integer(0, 0), rows.Text(0, 1), rows.Int(0, 2),  *verdict,
                        rows.Int(0, 4),     rows.Int(0, 5),  rows.Text(0, 6), verifiedBest};
}

// The day is the caller's; the schema files kept bytes under received / 86400000, whole days of
// milliseconds since the epoch, and deletes days before the previous one whenever a run is kept.
// No row reads as 0.
std::int64_t PostgresStore::KeptBytes(std::string_view client, std::int64_t day) {
    Result rows = Run("kept_bytes", {std::to_string(day), std::string(client)});
    return rows.Rows() == 1 ? rows.Integer(0, 0) : 0;
}

std::optional<ReplayDownload> PostgresStore::Replay(std::int64_t id) {
    // No binary parameter (-1) but binary results, so the file's bytes come back as they are.
    Call call{{std::to_string(id)}, -1, true};
    Result rows = Run("replay", call);
    // Only replays with a valid verdict are selected, so any other verdict, like an unknown id,
    // gives nullopt.
    if (rows.Rows() != 1) return std::nullopt;
    // The difficulty was cast to text in the query, so even read in binary it is its digits, and
    // Int can read it.
    return ReplayDownload{rows.Text(0, 0), rows.Int(0, 1), rows.Bytes(0, 2)};
}

void PostgresStore::Check() {
    // Goes through Run, so a lost connection is tried once more before the check fails.
    Result writable = Run("check", Call{});
    if (writable.Rows() != 1 || writable.Text(0, 0) != "t")
        Fail("the database takes no writes (read-only or a standby)");
}

}  // namespace scoreserver
