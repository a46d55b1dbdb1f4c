/*
 * Answers requests for the score server. Route parses the head on the network thread, takes the
 * rate-limit token there, and either returns a finished Reply or a closure that holds its body,
 * signature headers, path or query by value, so it can run later against a worker's or verifier's
 * own store. Submit is the common path for the game's classic query and for signed claims. Guarded
 * wraps each store call, turning StoreError into 503 and tracking the disk-full state in an atomic
 * that the workers share. ResponseBytes writes a Reply out as HTTP.
 */
#include "ScoreService.h"

#include <chrono>
#include <limits>

#include "AnswerText.h"
#include "Api.h"
#include "RequestHead.h"
#include "Signatures.h"
#include "Uploads.h"
#include "WebPage.h"

namespace scoreserver {

namespace {

// The body is the reason phrase and a newline, for example "Not Found\n" for 404. The note goes
// only to the log.
Reply Refuse(int status, std::string note) {
    return {status, std::string(ReasonPhrase(status)) + "\n", std::move(note)};
}

// A refusal whose body says why, in one line, for the player to read.
Reply RefuseWith(int status, const std::string& reason, const std::string& note) {
    // The note gets the reason appended, for example "claim: a claim must be signed".
    return {status, reason + "\n", note + ": " + reason};
}

// A claim's body: "<time>\n<query>", the time in milliseconds since 1970 (at most 19 digits,
// within 64 bits).
struct ClaimBody {
    std::int64_t time = 0;
    std::string query;
};

// The first line must be 1 to 19 digits; leading zeros are accepted. Everything after the first
// newline, further newlines and an empty query included, becomes the query.
std::optional<ClaimBody> ReadClaimBody(std::string_view body) {
    size_t newline = body.find('\n');
    if (newline == std::string_view::npos || newline == 0 || newline > 19) return std::nullopt;
    ClaimBody claim;
    for (char c : body.substr(0, newline)) {
        if (c < '0' || c > '9') return std::nullopt;
        int digit = c - '0';
        // time*10+digit stays within int64 exactly when time <= (max-digit)/10. Nineteen nines
        // exceed the maximum and fail at the last digit.
        if (claim.time > (std::numeric_limits<std::int64_t>::max() - digit) / 10) return std::nullopt;
        claim.time = claim.time * 10 + digit;
    }
    claim.query = body.substr(newline + 1);
    return claim;
}

// Only StoreError means not writable; any other exception from Check propagates.
bool Writable(ScoreStore& store) {
    try {
        store.Check();
        return true;
    } catch (const StoreError&) {
        return false;
    }
}

// The steady clock keeps rate limits unaffected by wall-clock changes; clock_ is used only for the
// times that are recorded.
std::int64_t MonotonicMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// 429 with the wait, when the client has used up its share of what the limit counts.
std::optional<Reply> OverLimit(RateLimit& limit, const std::string& client, const char* what) {
    // Set by Take only when it refuses; a granted request has already spent its token.
    int retryAfter = 0;
    if (limit.Take(client, MonotonicMillis(), retryAfter)) return std::nullopt;
    Reply limited = Refuse(429, std::string("too many ") + what + " from " + client);
    limited.retryAfterSeconds = retryAfter;
    return limited;
}

}  // namespace

// uploadLimit_ is a second copy of limit: the same settings, but its own buckets, apart from
// submissions.
ScoreService::ScoreService(std::vector<std::unique_ptr<ScoreStore>> stores,
                           std::vector<std::unique_ptr<ScoreStore>> verifierStores, Clock clock, Metrics& metrics,
                           const RateLimit& limit, const RateLimit& lookupLimit, const VerifierConfig& verifier,
                           std::int64_t uploadQuotaBytes, Log log)
    : stores_(std::move(stores)),
      verifierStores_(std::move(verifierStores)),
      clock_(std::move(clock)),
      metrics_(metrics),
      limit_(limit),
      uploadLimit_(limit),
      lookupLimit_(lookupLimit),
      verifier_(verifier),
      uploadQuotaBytes_(uploadQuotaBytes),
      log_(std::move(log)) {}

// Checks run in this order: request-line shape, header-line count, version, then the route. The
// first failure answers.
Routed ScoreService::Route(Request request) {
    std::optional<RequestHead> head = ParseRequestHead(request.head);
    if (!head) return {Refuse(400, "malformed request line"), {}};
    if (head->headerLines > kMaxHeaderLines) return {Refuse(431, "too many header lines"), {}};
    if (head->version != "HTTP/1.0" && head->version != "HTTP/1.1") return {Refuse(505, "unsupported version"), {}};
    if (head->method == "POST" && head->path == "/api/replays") {
        // The token is spent before the body is looked at, so an upload that fails verification
        // still counts.
        if (std::optional<Reply> limited = OverLimit(uploadLimit_, request.client, "uploads")) return {*limited, {}};
        // Marked as verification, so the index is a verifier's and picks from verifierStores_.
        // at() throws on an index out of range.
        auto verify = [this, body = std::move(request.body), signature = SignatureHeadersOf(request.head),
                       client = std::move(request.client)](size_t verifier) {
            return Guarded(
                *verifierStores_.at(verifier),
                [&](ScoreStore& s) {
                    // clock_() is read when the work runs, not when the request is routed.
                    return UploadReplay(body, signature, {client, clock_(), uploadQuotaBytes_}, s, verifier_,
                                        metrics_);
                },
                Access::Write);
        };
        return {{}, std::move(verify), true};
    }
    if (head->method == "POST" && head->path == "/api/claims") {
        // A claim does what the game's classic submission does, so it shares its limit.
        if (std::optional<Reply> limited = OverLimit(limit_, request.client, "submissions")) return {*limited, {}};
        auto claim = [this, body = std::move(request.body),
                      signature = SignatureHeadersOf(request.head)](size_t worker) {
            return Claim(body, signature, *stores_.at(worker));
        };
        return {{}, std::move(claim)};
    }
    // A non-GET other than the two routes above gets 405, with Allow naming POST for these two
    // paths and GET elsewhere. A GET of one of them is refused just after this.
    bool postOnly = head->path == "/api/replays" || head->path == "/api/claims";
    if (head->method != "GET") {
        // The method is cut to 16 characters so that a long one cannot bloat the log line.
        Reply refused = Refuse(405, "method " + head->method.substr(0, 16));
        refused.headers = postOnly ? "Allow: POST\r\n" : "Allow: GET\r\n";
        return {refused, {}};
    }
    if (postOnly) {
        Reply refused = Refuse(405, "POST only");
        refused.headers = "Allow: POST\r\n";
        return {refused, {}};
    }
    // The game writes the path after a slash of its own: "//Scores.php".
    if (head->path == "/Scores.php" || head->path == "//Scores.php") {
        if (std::optional<Reply> limited = OverLimit(limit_, request.client, "submissions")) return {*limited, {}};
        // Unsigned: the classic submission never carries a signer.
        return {{}, [this, query = head->query](size_t worker) {
                    return Submit(query, std::nullopt, *stores_.at(worker));
                }};
    }
    // Reached only by GET, since anything else was refused above.
    if (head->path.starts_with("/api/")) {
        // Identities are guessable: unlimited lookups would let anyone sweep them.
        if (std::optional<Reply> limited = OverLimit(lookupLimit_, request.client, "lookups")) return {*limited, {}};
        return {{}, [this, path = head->path, query = head->query](size_t worker) {
                    return Guarded(*stores_.at(worker), [&](ScoreStore& s) { return HandleApi(path, query, s); });
                }};
    }
    // The page and the metrics need no store, so they are answered on the network thread.
    if (head->path == "/") return {LeaderboardPage(), {}};
    if (head->path == "/healthz") return {{}, [this](size_t worker) { return Health(*stores_.at(worker)); }};
    if (head->path == "/metrics") {
        Reply metrics{200, metrics_.Text(), "metrics", "text/plain; version=0.0.4; charset=utf-8", 0};
        return {metrics, {}};
    }
    return {Refuse(404, "unknown path"), {}};
}

// QueryValue's nullopt compares unequal to "0514", so a missing, repeated or badly escaped Game is
// refused too.
Reply ScoreService::Submit(const std::string& query, const std::optional<Signer>& signer, ScoreStore& store) {
    if (QueryValue(query, "Game") != "0514") return Refuse(400, "wrong or missing game number");
    std::optional<std::string> score = QueryValue(query, "Score");
    if (!score) return Refuse(400, "missing Score");
    std::optional<Submission> submission = DecodeSubmission(*score);
    if (!submission) return Refuse(400, "invalid Score text");
    return Guarded(
        store,
        [&](ScoreStore& s) {
            CheckedTables checked = s.SubmitChecked(*submission, signer, clock_());
            std::string note = (signer ? "signed claim of identity " : "identity ") + submission->identity;
            // Open and Accepted answer with the tables. Bound also answers with them, but the note
            // records that nothing changed. OtherKey and Stale refuse before the player count is
            // updated.
            switch (checked.check) {
                case KeyCheck::Open:
                case KeyCheck::Accepted: break;
                case KeyCheck::Bound:
                    // The game still shows the tables; only the player's key may change its entry.
                    note += ": unsigned for an identity bound to a key, nothing changed";
                    break;
                case KeyCheck::OtherKey:
                    return RefuseWith(403, "this player's claims must be signed by the player's key", note);
                case KeyCheck::Stale:
                    return RefuseWith(409, "a later claim of this player was accepted already", note);
            }
            metrics_.Players(checked.tables.players);
            return Reply{200, AnswerText(checked.tables), note};
        },
        Access::Write);
}

// The body's shape is checked before the signature, and the signature covers the whole body, time
// line included, under kClaimContext. The signed time is passed on with the key.
Reply ScoreService::Claim(const std::string& body, const SignatureHeaders& headers, ScoreStore& store) {
    std::optional<ClaimBody> claim = ReadClaimBody(body);
    if (!claim) return RefuseWith(400, "a claim is a time in milliseconds, a line end and the query", "claim");
    Signature signature = CheckSignature(headers, kClaimContext, body);
    if (signature.kind == Signature::Kind::Unsigned) return RefuseWith(400, "a claim must be signed", "claim");
    if (signature.kind == Signature::Kind::Refused) return RefuseWith(400, signature.reason, "claim");
    return Submit(claim->query, Signer{signature.key, claim->time}, store);
}

Reply ScoreService::Health(ScoreStore& store) {
    return Guarded(
        store,
        [](ScoreStore& s) {
            s.Check();
            return Reply{200, "ok\n", "healthy"};
        },
        Access::Write);
}

// Recovery is checked only after a successful write while the flag is set, so Check is not run on
// every request. exchange(false) lets a single worker log the recovery when several see it at
// once.
Reply ScoreService::Guarded(ScoreStore& store, const std::function<Reply(ScoreStore&)>& call, Access access) {
    try {
        Reply reply = call(store);
        // A small write may still fit while the disk is full: only the store's own check says
        // whether there is space again.
        if (access == Access::Write && diskFull_ && Writable(store) && diskFull_.exchange(false) && log_)
            log_("database: takes writes again (" + store.Location() + ")");
        return reply;
    } catch (const StoreError& error) {
        metrics_.DatabaseError();
        std::string_view what = error.what();
        // A full disk is recognised by the error text: either message marks it as full rather than
        // as another database failure.
        bool full = what.find("disk is full") != std::string_view::npos ||
                    what.find("No space left on device") != std::string_view::npos;
        // Every request fails alike while the disk is full: the log says so once, not per request.
        if (full && !diskFull_.exchange(true) && log_)
            log_("database: " + std::string(what) + "; answering 503 until there is space again");
        Reply failed = Refuse(503, full ? "database full" : "database: " + std::string(what));
        // Every database failure asks the client to retry after 5 seconds.
        failed.retryAfterSeconds = 5;
        return failed;
    }
}

std::string_view ReasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 411: return "Length Required";
        case 413: return "Content Too Large";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        case 505: return "HTTP Version Not Supported";
        // Any status not listed gets the phrase "Error".
        default: return "Error";
    }
}

// For example, a 429 with body "Too Many Requests\n" and a 12-second wait gives: status line,
// Content-Type, "Content-Length: 18", "Retry-After: 12", any extra headers, "Connection: close", a
// blank line, then the body.
std::string ResponseBytes(const Reply& reply) {
    std::string bytes = "HTTP/1.1 " + std::to_string(reply.status) + " " + std::string(ReasonPhrase(reply.status)) +
                        "\r\nContent-Type: " + reply.contentType +
                        "\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\n";
    if (reply.retryAfterSeconds > 0) bytes += "Retry-After: " + std::to_string(reply.retryAfterSeconds) + "\r\n";
    bytes += reply.headers + "Connection: close\r\n\r\n";
    return bytes + reply.body;
}

}  // namespace scoreserver
