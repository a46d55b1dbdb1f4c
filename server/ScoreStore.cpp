/*
 * Fills the $-placeholders of ranking SQL templates with column expressions, so that one query
 * ranks either all scores or only verified ones. It also picks the store implementation from the
 * location string and maps replay verdicts to and from their text names. The "$O_" placeholders
 * get the same expressions moved from alias b to alias o.
 */
#include "ScoreStore.h"

#include "PostgresStore.h"
#include "SqliteStore.h"

namespace scoreserver {

namespace {

struct RankColumns {
    const char* score;
    const char* count;
    const char* achieved;
    const char* held;
    const char* verified;
    const char* replay;
    const char* players;
};

// A score counts as verified only when its verified replay scored exactly the stored best. The
// CASE has no ELSE, so the replay is NULL otherwise.
const RankColumns kAllScores{"b.score",
                             "b.count",
                             "b.achieved",
                             "true",
                             "(b.verified_replay IS NOT NULL AND b.verified_score = b.score)",
                             "CASE WHEN b.verified_score = b.score THEN b.verified_replay END",
                             "players"};
// Here a row is held only when it has a verified replay, and every row is verified by definition.
const RankColumns kVerifiedOnly{"b.verified_score",    "b.verified_count", "b.verified_achieved",
                                "b.verified_replay IS NOT NULL", "true",   "b.verified_replay",
                                "verified"};

// The search resumes after the inserted value, so a value that contains the name is not replaced
// again.
void ReplaceAll(std::string& text, std::string_view name, const std::string& value) {
    for (size_t at = 0; (at = text.find(name, at)) != std::string::npos; at += value.size())
        text.replace(at, name.size(), value);
}

// Every "b." becomes the alias: "b.verified_replay IS NOT NULL" becomes "o.verified_replay IS NOT
// NULL", and "true" stays as it is.
std::string OfAlias(std::string column, char alias) {
    for (size_t at = 0; (at = column.find("b.", at)) != std::string::npos; at += 2) column[at] = alias;
    return column;
}

}  // namespace

std::string RankingSql(std::string sql, Ranking ranking) {
    const RankColumns& c = ranking == Ranking::VerifiedOnly ? kVerifiedOnly : kAllScores;
    ReplaceAll(sql, "$O_SCORE", OfAlias(c.score, 'o'));
    ReplaceAll(sql, "$O_ACHIEVED", OfAlias(c.achieved, 'o'));
    ReplaceAll(sql, "$O_HELD", OfAlias(c.held, 'o'));
    const std::pair<std::string_view, const char*> names[] = {
        {"$SCORE", c.score},       {"$COUNT", c.count},   {"$ACHIEVED", c.achieved}, {"$HELD", c.held},
        {"$VERIFIED", c.verified}, {"$REPLAY", c.replay}, {"$PLAYERS", c.players}};
    for (const auto& [name, column] : names) ReplaceAll(sql, name, column);
    return sql;
}

// The scheme prefix is case-sensitive; anything else, a plain file path included, opens SQLite.
bool IsPostgresLocation(std::string_view location) {
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::unique_ptr<ScoreStore> OpenStore(const std::string& location, Ranking ranking) {
    if (IsPostgresLocation(location)) return std::make_unique<PostgresStore>(location, ranking);
    return std::make_unique<SqliteStore>(location, ranking);
}

const char* VerdictText(ReplayVerdict verdict) {
    switch (verdict) {
        case ReplayVerdict::Valid: return "valid";
        case ReplayVerdict::Invalid: return "invalid";
        case ReplayVerdict::Copied: return "copied";
        // Falls through to the return below, so any value outside the four named ones also reads
        // "other-version".
        case ReplayVerdict::OtherVersion: break;
    }
    return "other-version";
}

// The exact, case-sensitive inverse of VerdictText; any other text gives nullopt.
std::optional<ReplayVerdict> VerdictNamed(std::string_view text) {
    for (ReplayVerdict verdict :
         {ReplayVerdict::Valid, ReplayVerdict::Invalid, ReplayVerdict::OtherVersion, ReplayVerdict::Copied})
        if (text == VerdictText(verdict)) return verdict;
    return std::nullopt;
}

}  // namespace scoreserver
