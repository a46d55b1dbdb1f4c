/*
 * Keeps each new best run on disk as its difficulty's pending file and in an in-memory list of
 * uploads, then sends them from the asynchronous event poll. Queue and Resume feed the list
 * through Wait, which registers the uploader as an event source. UpdateAsyncEvents sends each
 * unsent upload whose time has come. OnHttpRequestComplete takes the answered upload off the list
 * and, by OutcomeOf, deletes its file, schedules it again through Retry, or leaves the file for
 * the next start-up. An upload on the list counts as unsent while its request is null.
 */
#include "replay/Upload.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <system_error>

#include "replay/Library.h"
#include "replay/ReplayFile.h"
#include "save/PlayerKey.h"
#include "save/ScoreExchange.h"
#include "sys/Platform.h"

namespace replay {

namespace {

namespace fs = std::filesystem;

// Longer waits are cut to this: in effect, until the next start-up.
constexpr std::chrono::seconds kLongestRetryAfter = std::chrono::hours(24);

// Views the string's characters as bytes without copying, so a file read as text can be compared
// with or decoded as replay bytes.
std::span<const std::uint8_t> AsBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The pending file goes only while it still holds what was sent: a newer best may have taken its
// place in the meantime, and that one has not been sent yet.
void RemoveIfUnchanged(const fs::path& file, const std::vector<std::uint8_t>& sent) {
    sys::FileRead read = sys::ReadRegularFile(file.string(), Limits{}.fileBytes);
    // A file that cannot be read, or that now holds other bytes, stays; a failed removal is
    // swallowed by the error code.
    if (read.result != sys::FileRead::Result::Read || !std::ranges::equal(AsBytes(read.bytes), sent)) return;
    std::error_code error;
    fs::remove(file, error);
}

}  // namespace

fs::path PendingUploadFile(int difficulty) {
    // One file per difficulty, e.g. difficulty 2 gives "pending-2.orvreplay", so a newer best
    // overwrites an older one still pending.
    return ReplaysFolder() / ("pending-" + std::to_string(difficulty) + ".orvreplay");
}

UploadOutcome OutcomeOf(int status) {
    // These answers end the upload whatever they say: its pending file is deleted.
    if (status == 200 || status == 400 || status == 403 || status == 413) return UploadOutcome::Settled;
    // Status 0 or -1 (no valid answer), 408, 429 and every 5xx retry in this session; anything
    // else, e.g. 404 or 302, waits for the next start-up.
    if (status <= 0 || status == 408 || status == 429 || (status >= 500 && status <= 599)) return UploadOutcome::RetrySoon;
    return UploadOutcome::NextStart;
}

std::optional<std::chrono::seconds> ParseRetryAfter(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::chrono::seconds::rep seconds = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // Capping at each step keeps the value at most 86409 before the next multiply, so it
        // cannot overflow; e.g. "120" gives 120 s and "99999999999" gives 86400 s. A sign, a
        // fraction or a date returns none.
        seconds = std::min(seconds * 10 + (c - '0'), kLongestRetryAfter.count());
    }
    return std::chrono::seconds(seconds);
}

void Uploader::Queue(std::span<const std::uint8_t> bytes, int difficulty) {
    // Only difficulties 1 to 3 have pending files; empty bytes are neither written nor sent.
    if (difficulty < 1 || difficulty > 3 || bytes.empty()) return;
    fs::path file = PendingUploadFile(difficulty);
    // The folders are made with mode 0700, and the write is attempted only when they exist or were
    // made.
    std::string problem = sys::MakeFolders(file.parent_path().string(), 0700);
    if (problem.empty()) {
        std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        problem = sys::ReplaceFileAtomically(file.string(), text, sys::LinkAtPath::Replace).problem;
    }
    // Sent all the same; only a retry at the next start-up is lost.
    if (!problem.empty()) std::fprintf(stderr, "orvanel: cannot keep the upload %s: %s\n", file.c_str(), problem.c_str());
    // An older best of the difficulty still waiting to go is superseded.
    std::erase_if(uploads_, [difficulty](const Upload& upload) { return upload.difficulty == difficulty && !upload.request; });
    // Uploads already in flight stay on the list; if one of them comes back for a retry, Retry
    // finds this newer one and drops the older.
    Wait({difficulty, {bytes.begin(), bytes.end()}, nullptr});
}

void Uploader::Resume() {
    // Later calls do nothing, so files already on the list are never queued a second time.
    if (resumed_) return;
    resumed_ = true;
    for (int difficulty = 1; difficulty <= 3; ++difficulty) {
        fs::path file = PendingUploadFile(difficulty);
        sys::FileRead read = sys::ReadRegularFile(file.string(), Limits{}.fileBytes);
        // Any result other than Read is skipped; only a refused read is reported.
        if (read.result == sys::FileRead::Result::Refused)
            std::fprintf(stderr, "orvanel: ignoring the upload %s: %s\n", file.c_str(), read.problem.c_str());
        if (read.result != sys::FileRead::Result::Read) continue;
        // Only the header is decoded here; the bytes sent are the whole file as read.
        DecodedHeader decoded = DecodeHeader(AsBytes(read.bytes));
        if (!decoded.header) {
            // No server would take it, so it would only come back at every start.
            std::fprintf(stderr, "orvanel: dropping the damaged upload %s: %s\n", file.c_str(), decoded.error.c_str());
            std::error_code error;
            fs::remove(file, error);
            continue;
        }
        Wait({difficulty, {read.bytes.begin(), read.bytes.end()}, nullptr});
    }
}

void Uploader::Wait(Upload upload) {
    // The upload joins the list before the check, so one added while the uploader is already
    // registered is still polled.
    uploads_.push_back(std::move(upload));
    if (waiting_) return;
    waiting_ = true;
    // shared_from_this needs the uploader to be owned by a shared_ptr, as Uploads() arranges; it
    // is registered once until UpdateAsyncEvents finds nothing waiting.
    asyncevent::AddAsyncEventSource(shared_from_this());
}

bool Uploader::Sending() const {
    // An upload counts from Send until its answer takes it off the list or Retry clears its
    // request.
    return std::ranges::any_of(uploads_, [](const Upload& upload) { return upload.request != nullptr; });
}

void Uploader::UpdateAsyncEvents() {
    // Returning here keeps the source registered, so the poll comes back once the submission is
    // answered.
    if (yorv::Exchange().canSend == 0) return;  // a score submission is in flight
    const std::string& server = yorv::Exchange().server;
    // Without a server the runs stay pending for a later start.
    if (server.empty()) std::erase_if(uploads_, [](const Upload& upload) { return !upload.request; });
    Clock::time_point now = Clock::now();
    bool waiting = false;
    for (Upload& upload : uploads_) {
        // Requests in flight are left to their completion callback.
        if (upload.request) continue;
        if (now < upload.notBefore) {
            waiting = true;
            continue;
        }
        Send(upload, server);
    }
    if (waiting) return;
    // Nothing waits for a time: answers to requests in flight come through OnHttpRequestComplete
    // without the poll, so the source leaves until Wait adds it again.
    waiting_ = false;
    asyncevent::RemoveAsyncEventSource(this);
}

void Uploader::Send(Upload& upload, const std::string& server) {
    // Plain http to the chosen server plus kUploadPath, with the uploader as the completion
    // callback.
    upload.request = std::make_shared<net::HttpRequest>("POST", rt::String("http://" + server + kUploadPath), this,
                                                        net::HttpRequest::PathForm::AsIs);
    // Without a key the run goes unsigned; with one, the signature covers exactly the bytes sent,
    // under the run signature context.
    if (const yorv::PlayerKey* key = yorv::Exchange().Key()) {
        upload.request->AddHeader("X-Orvanel-Key", rt::String(key->PublicKeyHex()));
        upload.request->AddHeader("X-Orvanel-Signature",
                                  rt::String(key->SignHex(yorv::kRunSignatureContext, upload.bytes)));
    }
    upload.request->Send(upload.bytes, "application/octet-stream");
}

void Uploader::OnHttpRequestComplete(net::HttpRequest& request) {
    // Matched by request identity; an answer for a request no longer on the list is ignored.
    auto done = std::find_if(uploads_.begin(), uploads_.end(),
                             [&request](const Upload& upload) { return upload.request.get() == &request; });
    if (done == uploads_.end()) return;
    // Taken off the list before the outcome is handled, so Retry's check for another upload of the
    // same difficulty does not find this one.
    Upload upload = std::move(*done);
    uploads_.erase(done);
    int status = request.Status();
    switch (OutcomeOf(status)) {
    case UploadOutcome::Settled:
        if (status != 200)
            std::fprintf(stderr, "orvanel: the score server refused the run (status %d): %s\n", status,
                         yorv::PrintableLine(request.ResponseText()).c_str());
        // Deleted only if the file still holds these bytes, so a newer best queued meanwhile keeps
        // its file.
        RemoveIfUnchanged(PendingUploadFile(upload.difficulty), upload.bytes);
        break;
    case UploadOutcome::RetrySoon:
        Retry(std::move(upload), request);
        break;
    case UploadOutcome::NextStart:
        // Dropped from memory only; its pending file stays on disk for Resume.
        std::fprintf(stderr, "orvanel: the score server answered the run with status %d; it goes again at the next start\n",
                     status);
        break;
    }
}

void Uploader::Retry(Upload upload, const net::HttpRequest& answer) {
    // A newer best of the difficulty has come meanwhile and goes in its place.
    if (std::ranges::any_of(uploads_, [&upload](const Upload& other) { return other.difficulty == upload.difficulty; }))
        return;
    std::optional<rt::String> header = answer.ResponseHeader("Retry-After");
    std::optional<std::chrono::seconds> asked = header ? ParseRetryAfter(header->ToAscii()) : std::nullopt;
    std::chrono::milliseconds wait;
    if (asked) {
        // The server's wait is used as is, e.g. "120" waits 120 s, and the backoff is not
        // advanced.
        wait = *asked;
    } else {
        // With the default Backoff the waits run 30 s, 60 s, 120 s, 240 s, 480 s, then 600 s for
        // every later try.
        upload.nextBackoff = upload.nextBackoff.count() == 0 ? backoff_.first : std::min(2 * upload.nextBackoff, backoff_.longest);
        wait = upload.nextBackoff;
    }
    // A null request marks the upload unsent again, so UpdateAsyncEvents sends it once notBefore
    // has passed.
    upload.request.reset();
    upload.notBefore = Clock::now() + wait;
    Wait(std::move(upload));
}

Uploader& Uploads() {
    // Held by a static shared_ptr so that Wait can call shared_from_this, and kept until the
    // process ends.
    static std::shared_ptr<Uploader> uploads = std::make_shared<Uploader>();
    return *uploads;
}

bool RunFinished(std::span<const std::uint8_t> bytes, int difficulty, int score) {
    // Keep decides whether the run is the best of its difficulty; only then is it written as
    // pending and sent.
    bool best = Keep(bytes, difficulty, score);
    if (best) Uploads().Queue(bytes, difficulty);
    return best;
}

void ResumeUploads() { Uploads().Resume(); }

}  // namespace replay
