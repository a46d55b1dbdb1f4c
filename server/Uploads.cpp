/*
 * Handles one replay upload from start to end and always answers with a JSON verdict. The steps
 * run in a fixed order, cheapest first: the signature, the replay header, the player's key, an
 * earlier filing of the same bytes, the client's daily byte quota, and only then the verifier.
 * Only runs that reach the verifier and get an answer other than Unreadable are filed through
 * store.AddReplay. Refusals before that point store nothing, and a 400 or 503 answer carries only
 * what the header gave.
 */
#include "Uploads.h"

#include <cstdio>
#include <optional>
#include <span>

#include "Api.h"
#include "RunFingerprint.h"
#include "replay/ReplayFile.h"

namespace scoreserver {

namespace {

// Filled step by step as the upload goes through its checks, so even an early refusal reports the
// difficulty, score and update count the header named.
struct Answer {
    bool valid = false;
    int difficulty = 0;
    int score = 0;
    int updates = 0;
    std::string reason;
    bool verified = false;
    std::int64_t replay = 0;  // its id once stored
};

// The JSON is put together by hand; only the reason goes through JsonString. The "replay" key is
// added only when the id is positive, so answers sent before anything is filed leave it out.
Reply VerdictReply(int status, const Answer& answer, std::string note) {
    std::string body = std::string("{\"valid\":") + (answer.valid ? "true" : "false") +
                       ",\"difficulty\":" + std::to_string(answer.difficulty) +
                       ",\"score\":" + std::to_string(answer.score) + ",\"updates\":" + std::to_string(answer.updates) +
                       ",\"reason\":" + JsonString(answer.reason) +
                       ",\"verified\":" + (answer.verified ? "true" : "false") +
                       (answer.replay > 0 ? ",\"replay\":" + std::to_string(answer.replay) : "") + "}";
    return JsonReply(status, std::move(body), std::move(note));
}

// The 17 digits the score tables know a player by: the creation date, then its time and three
// random digits.
std::optional<std::string> IdentityOf(std::int32_t idA, std::int32_t idB) {
    // idA must have exactly 8 digits and idB at most 9. %09d pads idB with zeros, so idA 20240101
    // and idB 5 give "20240101000000005"; the buffer holds those 17 characters and the terminator.
    if (idA < 10000000 || idA > 99999999 || idB < 0 || idB > 999999999) return std::nullopt;
    char text[24];
    std::snprintf(text, sizeof text, "%08d%09d", static_cast<int>(idA), static_cast<int>(idB));
    return std::string(text);
}

// The fingerprint of a run the verifier found valid, so read whole before; "" should it not read.
std::string FingerprintOf(std::span<const std::uint8_t> bytes) {
    // Unlike DecodeHeader, this decodes the whole recording.
    replay::Decoded decoded = replay::Decode(bytes);
    return decoded.recording ? RunFingerprint(*decoded.recording) : std::string();
}

}  // namespace

Reply UploadReplay(std::string_view body, const SignatureHeaders& signature, const UploadContext& context,
                   ScoreStore& store, Verifier& verifier, Metrics& metrics) {
    // The signature is checked over the raw body before any decoding. A refused signature returns
    // at once and is not counted in metrics.
    Signature signing = CheckSignature(signature, kRunContext, body);
    if (signing.kind == Signature::Kind::Refused) {
        Answer refused;
        refused.reason = signing.reason;
        return VerdictReply(400, refused, "replay refused: " + signing.reason);
    }
    // A view over body, not a copy: it is valid only while body is.
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(body.data()), body.size());
    // The header is read here, cheaply and without playing anything, so that a run the verifier
    // fails on is still filed under the player it names.
    replay::DecodedHeader decoded = replay::DecodeHeader(bytes);
    Answer answer;
    if (!decoded.header) {
        metrics.Verified(Metrics::Verification::Unreadable, 0);
        answer.reason = decoded.error;
        return VerdictReply(400, answer, "replay unreadable: " + decoded.error);
    }
    const replay::Header& header = *decoded.header;
    std::optional<std::string> identity = IdentityOf(header.idA, header.idB);
    answer.difficulty = header.difficulty;
    answer.score = header.score;
    answer.updates = static_cast<int>(decoded.updates);
    // Difficulties run from 1 to kDifficulties. A bad identity is named as the reason before a bad
    // difficulty.
    if (!identity || header.difficulty < 1 || header.difficulty > kDifficulties) {
        metrics.Verified(Metrics::Verification::Unreadable, 0);
        answer.reason = identity ? "no such difficulty" : "the run names no valid player identity";
        return VerdictReply(400, answer, "replay unreadable: " + answer.reason);
    }

    std::optional<Signer> signer;
    // Only a Valid signature gives a signer. In every other case CheckKey gets nullopt, so the run
    // passes only if the player is Open.
    if (signing.kind == Signature::Kind::Valid) signer = Signer{signing.key, std::nullopt};
    KeyCheck check = store.CheckKey(*identity, signer);
    // Every KeyCheck result other than Open or Accepted is answered with 403.
    if (check != KeyCheck::Open && check != KeyCheck::Accepted) {
        answer.reason = "this player's runs must be signed by the player's key";
        return VerdictReply(403, answer,
                            "replay of " + *identity + " refused: " + (signer ? "signed by another key" : "unsigned"));
    }

    // The same bytes played again would give the same verdict; one of another game version is
    // judged again, as the server's version may have changed since.
    std::string bytesHash = BytesHash(body);
    // This lookup comes before the quota and the verifier, so sending the same bytes again costs
    // neither. The earlier verdict is reused only for the same identity and difficulty, and never
    // when it was OtherVersion.
    std::optional<FiledVerdict> filedBefore = store.FindUpload(bytesHash);
    if (filedBefore && filedBefore->verdict != ReplayVerdict::OtherVersion && filedBefore->identity == *identity &&
        filedBefore->difficulty == header.difficulty) {
        // A run filed as a copy of another player's run still counts as valid in the answer.
        answer.valid = filedBefore->verdict == ReplayVerdict::Valid || filedBefore->verdict == ReplayVerdict::Copied;
        answer.score = filedBefore->score;
        answer.updates = filedBefore->updates;
        answer.reason = filedBefore->reason;
        answer.verified = filedBefore->verifiedBest;
        answer.replay = filedBefore->id;
        return VerdictReply(200, answer, "replay " + std::to_string(filedBefore->id) + " of " + *identity +
                                             " uploaded again: " + VerdictText(filedBefore->verdict));
    }

    // The quota is counted per client per day, and 0 turns it off. Retry-After is the whole
    // seconds left until the next day boundary, plus one: 1500 ms before the boundary gives 1 + 1
    // = 2.
    std::int64_t day = context.nowMillis / kMillisPerDay;
    if (context.quotaBytes > 0 && store.KeptBytes(context.client, day) >= context.quotaBytes) {
        answer.reason = "this address has sent its day's share of runs; try again tomorrow";
        Reply later = VerdictReply(429, answer, "replay quota of " + context.client + " used up for the day");
        later.retryAfterSeconds = static_cast<int>(((day + 1) * kMillisPerDay - context.nowMillis) / 1000 + 1);
        return later;
    }

    VerifyOutcome outcome = verifier.Run(bytes);
    // NotRun stores nothing and counts nothing in metrics, so the same upload can be tried again
    // in 60 seconds.
    if (outcome.kind == VerifyOutcome::Kind::NotRun) {
        // The run may well be good: the game keeps it and sends it again later.
        Reply later = VerdictReply(503, answer, "replay not verified: " + outcome.reason);
        later.retryAfterSeconds = 60;
        return later;
    }
    UploadedReplay upload;
    upload.identity = *identity;
    upload.difficulty = header.difficulty;
    upload.name = header.name;
    upload.score = header.score;
    upload.updates = answer.updates;
    upload.reason = outcome.reason;
    upload.gameVersion = header.gameVersion;
    upload.received = context.nowMillis;
    upload.bytes = body;
    upload.awards = header.awards;
    upload.bytesHash = bytesHash;
    upload.client = context.client;
    // Outcomes other than Verdict, and verdicts about another run, keep this count and the
    // upload's default verdict. They are still filed, with the verifier's reason.
    Metrics::Verification counted = Metrics::Verification::Failed;
    if (outcome.kind == VerifyOutcome::Kind::Verdict) {
        const replay::Verdict& verdict = outcome.verdict;
        // The verifier reads the same header; one that names another run is not to be believed.
        if (verdict.kind != replay::VerdictKind::Unreadable &&
            (verdict.difficulty != header.difficulty || verdict.idA != header.idA || verdict.idB != header.idB)) {
            upload.reason = "the verifier's answer is about another run";
        } else if (verdict.kind == replay::VerdictKind::Unreadable) {
            // An Unreadable verdict is the only verifier answer that is not filed.
            metrics.Verified(Metrics::Verification::Unreadable, outcome.cpuSeconds);
            answer.reason = verdict.reason;
            return VerdictReply(400, answer, "replay unreadable: " + verdict.reason);
        } else {
            upload.reason = verdict.reason;
            // otherVersion is checked before validity, so a run from another game version is never
            // filed as Valid.
            if (verdict.otherVersion) {
                upload.verdict = ReplayVerdict::OtherVersion;
                counted = Metrics::Verification::OtherVersion;
            } else if (verdict.kind == replay::VerdictKind::Valid) {
                upload.verdict = ReplayVerdict::Valid;
                // For a valid run the verifier's score, awards and updates replace the header's
                // values.
                upload.score = verdict.score;
                upload.awards = verdict.awards;
                upload.updates = verdict.updates;
                upload.fingerprint = FingerprintOf(bytes);
                counted = Metrics::Verification::Valid;
            } else {
                counted = Metrics::Verification::Invalid;
            }
        }
    }
    metrics.Verified(counted, outcome.cpuSeconds);
    // Filing comes after the metrics are counted. The answer reads the filed copy flag and
    // verified state, and a copied run reports kCopiedReason instead of the verifier's reason.
    FiledReplay filed = store.AddReplay(upload);
    answer.valid = upload.verdict == ReplayVerdict::Valid;
    answer.score = upload.score;
    answer.updates = upload.updates;
    answer.reason = filed.copied ? std::string(kCopiedReason) : upload.reason;
    answer.verified = filed.verifiedBest;
    answer.replay = filed.id;
    std::string note = "replay " + std::to_string(filed.id) + " of " + *identity + " difficulty " +
                       std::to_string(header.difficulty) + ": " +
                       (filed.copied   ? "valid, a copy of another player's run"
                        : answer.valid ? std::string(filed.verifiedBest ? "valid, best verified" : "valid")
                                       : "not verified: " + upload.reason);
    return VerdictReply(200, answer, std::move(note));
}

}  // namespace scoreserver
