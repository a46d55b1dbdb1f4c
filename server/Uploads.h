// POST /api/replays: a run the game recorded, verified by playing it again and filed by the
// identity and difficulty it names. The answer is the verdict as JSON:
//   {"valid":B,"difficulty":D,"score":S,"updates":N,"reason":"…","verified":B,"replay":ID}
// 200 for a run verified or found invalid (filed either way, its bytes kept only when valid;
// "verified": the identity's verified score for the difficulty is this run's). A valid run whose
// input another identity uploaded first is answered valid but verifies nothing. Bytes filed
// before are answered from their stored verdict without playing them again. 400 for a file that
// cannot be read (not filed), 429 when the client address has had its day's quota of bytes kept,
// 503 when the verifier gives no verdict now (cannot start, or still running at the deadline on a
// loaded machine): the game sends the run again later. Signed (X-Orvanel-Key,
// X-Orvanel-Signature over "orvanel-run\n" and the body), a run binds an unbound identity to its
// key; once bound, only runs signed by that key are taken. Bad signature headers: 400; a run of a
// bound identity unsigned or signed by another key: 403; neither is stored or played.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Metrics.h"
#include "ScoreService.h"
#include "Signatures.h"
#include "Verifier.h"

namespace scoreserver {

struct UploadContext {
    std::string client;               // the address the upload came from
    std::int64_t nowMillis = 0;       // milliseconds since 1970
    std::int64_t quotaBytes = 0;      // bytes of runs kept per client address and UTC day; 0: no limit
};

// Runs on a verification thread with that thread's store; a failing database throws StoreError.
Reply UploadReplay(std::string_view body, const SignatureHeaders& signature, const UploadContext& context,
                   ScoreStore& store, Verifier& verifier, Metrics& metrics);

}  // namespace scoreserver
