// What the server answers. The network thread routes each request head: refusals, the metrics
// and the page are answered at once; whatever needs the database (a submission, /healthz, the
// JSON interface) becomes work for a database worker, which runs it against its own store, and
// an uploaded replay work for a verifier, which plays it again and files it in a store of its
// own. A valid submission is recorded and answered with the online tables; anything else is
// refused with a 4xx status and changes nothing. A claim (POST /api/claims) is the game's
// submission signed by the player's key: an identity once bound to a key changes only through
// claims signed by it, and its unsigned submissions are answered with the tables alone.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Metrics.h"
#include "RateLimit.h"
#include "ScoreStore.h"
#include "Signatures.h"
#include "Verifier.h"

namespace scoreserver {

struct Reply {
    int status = 200;
    std::string body;
    std::string note;  // for the log line: who submitted, or why the request was refused
    std::string contentType = "text/plain; charset=us-ascii";  // the game's answer has always said so
    int retryAfterSeconds = 0;                                  // sent as Retry-After when above 0
    std::string headers{};  // further header lines, each ending in "\r\n"
};

struct Request {
    std::string_view head;  // up to and including its blank line
    std::string client;     // the peer's address, or the one a trusted proxy forwarded
    std::string body;       // a POST's body, whole
};

// A request routed: answered at once, or work to run on database worker `worker` (0 ..
// workers-1), or on verifier `worker` when verification is set, whose reply is then sent.
struct Routed {
    Reply reply;
    std::function<Reply(size_t worker)> work;
    bool verification = false;
};

class ScoreService {
public:
    using Clock = std::function<std::int64_t()>;  // milliseconds since 1970
    using Log = std::function<void(const std::string& line)>;
    // One store per database worker, and one per verifier. The rate limit holds for submissions
    // and, apart, for uploads; lookupLimit for the JSON interface and downloads (GET /api/...);
    // uploadQuotaBytes bounds the bytes of runs kept per client address and day (0: no limit).
    // The log hears when the database's disk fills up and when it takes writes again, once each.
    ScoreService(std::vector<std::unique_ptr<ScoreStore>> stores,
                 std::vector<std::unique_ptr<ScoreStore>> verifierStores, Clock clock, Metrics& metrics,
                 const RateLimit& limit, const RateLimit& lookupLimit, const VerifierConfig& verifier,
                 std::int64_t uploadQuotaBytes, Log log);

    // On the network thread only.
    Routed Route(Request request);
    size_t Workers() const { return stores_.size(); }
    // Verifications running end at once and later ones are not started (answered 503), so that
    // the server stops without waiting for them.
    void StopVerifying() { verifier_.Cancel(); }

private:
    // The game's submission (the classic request's query), unsigned or as a claim's signer
    // signed it.
    Reply Submit(const std::string& query, const std::optional<Signer>& signer, ScoreStore& store);
    // POST /api/claims: a signed submission.
    Reply Claim(const std::string& body, const SignatureHeaders& headers, ScoreStore& store);
    Reply Health(ScoreStore& store);
    enum class Access { Read, Write };
    // Runs a store call; a database failure is counted and answered 503. A full disk is logged
    // when first met, and a write that succeeds again after it too.
    Reply Guarded(ScoreStore& store, const std::function<Reply(ScoreStore&)>& call, Access access = Access::Read);

    std::vector<std::unique_ptr<ScoreStore>> stores_;
    std::vector<std::unique_ptr<ScoreStore>> verifierStores_;
    Clock clock_;
    Metrics& metrics_;
    RateLimit limit_;
    RateLimit uploadLimit_;
    RateLimit lookupLimit_;
    Verifier verifier_;
    std::int64_t uploadQuotaBytes_;
    Log log_;
    std::atomic<bool> diskFull_{false};
};

std::string_view ReasonPhrase(int status);
// The whole HTTP/1.1 response; the connection closes after it.
std::string ResponseBytes(const Reply& reply);

}  // namespace scoreserver
