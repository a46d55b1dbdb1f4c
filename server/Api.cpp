/*
 * Answers the JSON paths: HandleApi picks a handler by path, each handler checks its input, asks
 * the ScoreStore and builds its JSON by concatenating strings. Every name and time passes through
 * JsonString, and every failure becomes an {"error": ...} object through Error. Query numbers go
 * through Number's strict rules, so a bad limit or offset is answered 400 rather than clamped.
 * Downloads send the stored run with its identity removed, under a file name built by
 * ReplayFileName.
 */
#include "Api.h"

#include <chrono>
#include <cstdio>
#include <span>
#include <vector>

#include "AnswerText.h"
#include "RequestHead.h"
#include "replay/ReplayFile.h"

namespace scoreserver {

namespace {

constexpr int kDefaultLimit = 10;
constexpr int kMaxLimit = 100;
// Deeper pages cost the database a walk past every row before them.
constexpr int kMaxOffset = 100000;

}  // namespace

// "<", ">" and "&" are escaped too, so the text may also stand in an HTML script; bytes outside
// ASCII, which no valid submission holds, become U+FFFD.
std::string JsonString(std::string_view text) {
    std::string json = "\"";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20 || byte == 0x7f || c == '<' || c == '>' || c == '&') {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", byte);
            json += code;
        } else if (byte > 0x7f) {
            // Each byte is handled alone, so a two-byte UTF-8 character yields two U+FFFD escapes.
            json += "\\ufffd";
        } else {
            json += c;
        }
    }
    return json + "\"";
}

Reply JsonReply(int status, std::string body, std::string note) {
    // The body always ends in a newline.
    Reply reply{status, std::move(body) + "\n", std::move(note)};
    reply.contentType = "application/json";
    // Public tables: community sites may read them from their own pages; never stale.
    reply.headers = "Access-Control-Allow-Origin: *\r\nCache-Control: no-cache\r\n";
    return reply;
}

std::string ReplayFileName(std::string_view name, int difficulty) {
    static const char* const kDifficultyNames[] = {"easy", "normal", "hard"};
    std::string file;
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        file += plain ? c : '_';
    }
    while (!file.empty() && file.back() == '_') file.pop_back();
    // A name made only of replaced characters ends up empty and is named "run".
    if (file.empty()) file = "run";
    // The difficulty indexes the three names only within 1..kDifficulties; difficulty 4 for "Ada"
    // gives "Ada-run.orvreplay".
    std::string level = difficulty >= 1 && difficulty <= kDifficulties ? kDifficultyNames[difficulty - 1] : "run";
    return file + "-" + level + ".orvreplay";
}

namespace {

// ISO 8601 in UTC, to the second.
std::string IsoTime(std::int64_t millis) {
    using namespace std::chrono;
    // Flooring to whole seconds drops the milliseconds; before 1970 it rounds toward the earlier
    // second.
    sys_seconds time = floor<seconds>(sys_time<milliseconds>(milliseconds(millis)));
    year_month_day day{floor<days>(time)};
    hh_mm_ss clock{time - floor<days>(time)};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

std::string EntryJson(const RankedEntry& entry, const std::string& lead) {
    // The replay number is added only for a verified entry with a positive replay id.
    std::string run = entry.verified && entry.replay > 0 ? ",\"replay\":" + std::to_string(entry.replay) : "";
    return "{" + lead + "\"rank\":" + std::to_string(entry.rank) + ",\"name\":" + JsonString(AnswerName(entry.name)) +
           ",\"score\":" + std::to_string(entry.score) + ",\"count\":" + std::to_string(entry.count) +
           ",\"achieved\":" + JsonString(IsoTime(entry.achieved)) +
           ",\"verified\":" + (entry.verified ? "true" : "false") + run + "}";
}

Reply Json(int status, std::string body, std::string note) {
    return JsonReply(status, std::move(body), std::move(note));
}

Reply Error(int status, const std::string& message, std::string note) {
    return Json(status, "{\"error\":" + JsonString(message) + "}", std::move(note));
}

// A decimal number in [low, high] without sign or leading zeros; fallback when absent (or
// given twice); nullopt when malformed or out of range.
std::optional<int> Number(std::string_view query, std::string_view key, int low, int high,
                          std::optional<int> fallback) {
    std::optional<std::string> text = QueryValue(query, key);
    // An absent key gives the fallback, so a nullopt fallback makes the key required.
    if (!text) return fallback;
    // At most six digits keeps the value below a million, well inside int; "0" passes but "007" is
    // refused.
    if (text->empty() || text->size() > 6 || ((*text)[0] == '0' && text->size() > 1)) return std::nullopt;
    int value = 0;
    for (char c : *text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // Range is checked after parsing: limit=0 or limit=101 gives nullopt and a 400.
    if (value < low || value > high) return std::nullopt;
    return value;
}

Reply Scores(std::string_view query, ScoreStore& store) {
    std::optional<int> difficulty = Number(query, "difficulty", 1, kDifficulties, std::nullopt);
    if (!difficulty) return Error(400, "difficulty must be 1, 2 or 3", "api: bad difficulty");
    std::optional<int> limit = Number(query, "limit", 1, kMaxLimit, kDefaultLimit);
    if (!limit) return Error(400, "limit must be 1 to " + std::to_string(kMaxLimit), "api: bad limit");
    std::optional<int> offset = Number(query, "offset", 0, kMaxOffset, 0);
    if (!offset) return Error(400, "offset must be 0 to " + std::to_string(kMaxOffset), "api: bad offset");
    // Number already limited difficulty to 1..kDifficulties, so the index is in range.
    int players = store.Tables().players[static_cast<size_t>(*difficulty - 1)];
    std::string entries;
    for (const RankedEntry& entry : store.Top(*difficulty, *offset, *limit)) {
        // Commas go only between entries, so an empty page gives "entries":[].
        if (!entries.empty()) entries += ',';
        entries += EntryJson(entry, "");
    }
    return Json(200,
                "{\"difficulty\":" + std::to_string(*difficulty) + ",\"players\":" + std::to_string(players) +
                    ",\"offset\":" + std::to_string(*offset) + ",\"entries\":[" + entries + "]}",
                "api: scores");
}

Reply PlayerReply(std::string_view identity, ScoreStore& store) {
    // The length is checked first; the loop then requires every character to be a digit.
    bool valid = identity.size() == kIdentityLength;
    for (char c : identity) valid = valid && c >= '0' && c <= '9';
    if (!valid) return Error(400, "an identity is 17 digits", "api: bad identity");
    std::optional<PlayerStanding> standing = store.Player(identity);
    if (!standing) return Error(404, "no such player", "api: unknown identity " + std::string(identity));
    std::string bests;
    for (size_t d = 0; d < standing->best.size(); ++d) {
        // Difficulties without a best are skipped, so each entry carries its own difficulty field
        // rather than relying on its position.
        if (!standing->best[d]) continue;
        if (!bests.empty()) bests += ',';
        bests += EntryJson(*standing->best[d], "\"difficulty\":" + std::to_string(d + 1) + ",");
    }
    return Json(200, "{\"name\":" + JsonString(AnswerName(standing->name)) + ",\"bests\":[" + bests + "]}",
                "api: player " + std::string(identity));
}

Reply Download(std::string_view id, ScoreStore& store) {
    // Non-empty, at most 18 digits and no leading zero, so the number fits in int64 and each
    // replay has one spelling.
    bool valid = !id.empty() && id.size() <= 18 && id[0] != '0';
    std::int64_t number = 0;
    for (char c : id) {
        valid = valid && c >= '0' && c <= '9';
        // Digits are added only while every character so far was valid.
        if (valid) number = number * 10 + (c - '0');
    }
    if (!valid) return Error(400, "a replay is named by its number", "api: bad replay number");
    std::optional<ReplayDownload> run = store.Replay(number);
    if (!run) return Error(404, "no such verified run", "api: no replay " + std::string(id));
    // The identity in a run is its player's name in every submission: a shared run carries none.
    std::vector<std::uint8_t> shared = replay::WithoutIdentity(
        std::span(reinterpret_cast<const std::uint8_t*>(run->bytes.data()), run->bytes.size()));
    // An empty result from WithoutIdentity means the stored bytes could not be read.
    if (shared.empty())
        return Error(500, "the stored run cannot be read", "api: replay " + std::string(id) + " unreadable");
    Reply reply{200, std::string(shared.begin(), shared.end()), "api: replay " + std::string(id),
                "application/octet-stream"};
    // A run never changes once stored, so it may be kept.
    reply.headers = "Content-Disposition: attachment; filename=\"" + ReplayFileName(run->name, run->difficulty) +
                    "\"\r\nAccess-Control-Allow-Origin: *\r\nCache-Control: public, max-age=86400\r\n"
                    "X-Content-Type-Options: nosniff\r\n";
    return reply;
}

}  // namespace

Reply HandleApi(std::string_view path, std::string_view query, ScoreStore& store) {
    constexpr std::string_view kPlayerPrefix = "/api/player/";
    constexpr std::string_view kReplayPrefix = "/api/replays/";
    // Only an exact match; "/api/scores/" with a trailing slash falls through to 404.
    if (path == "/api/scores") return Scores(query, store);
    // The rest of the path after the prefix is the identity; PlayerReply checks it.
    if (path.starts_with(kPlayerPrefix)) return PlayerReply(path.substr(kPlayerPrefix.size()), store);
    if (path.starts_with(kReplayPrefix)) return Download(path.substr(kReplayPrefix.size()), store);
    return Error(404, "unknown path", "api: unknown path");
}

}  // namespace scoreserver
