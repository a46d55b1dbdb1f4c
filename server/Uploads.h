// POST /api/replays: a run the game recorded, verified by playing it again and filed by the
// identity and difficulty it names. The answer is the verdict as JSON:
//   {"valid":B,"difficulty":D,"score":S,"updates":N,"reason":"…","verified":B,"replay":ID}
// 200 for a run verified or found invalid (it is stored either way; "verified": the identity's
// best score for the difficulty is this run's), 400 for a file that cannot be read (not
// stored), 503 when the verifier cannot run now. Signed (X-Orvanel-Key, X-Orvanel-Signature over
// "orvanel-run\n" and the body), a run binds an unbound identity to its key; once bound, only
// runs signed by that key are taken. Bad signature headers: 400; a run of a bound identity
// unsigned or signed by another key: 403; neither is stored or played.
#pragma once

#include <cstdint>
#include <string_view>

#include "Metrics.h"
#include "ScoreService.h"
#include "Signatures.h"
#include "Verifier.h"

namespace scoreserver {

// Runs on a verification thread with that thread's store; a failing database throws StoreError.
Reply UploadReplay(std::string_view body, const SignatureHeaders& signature, ScoreStore& store, Verifier& verifier,
                   Metrics& metrics, std::int64_t nowMillis);

}  // namespace scoreserver
