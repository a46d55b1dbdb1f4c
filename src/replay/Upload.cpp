#include "replay/Upload.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <system_error>

#include "replay/Library.h"
#include "replay/ReplayFile.h"
#include "save/ScoreExchange.h"
#include "sys/Platform.h"

namespace replay {

namespace {

namespace fs = std::filesystem;

std::span<const std::uint8_t> AsBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The pending file goes only while it still holds what was sent: a newer best may have taken its
// place in the meantime, and that one has not been sent yet.
void RemoveIfUnchanged(const fs::path& file, const std::vector<std::uint8_t>& sent) {
    sys::FileRead read = sys::ReadRegularFile(file.string(), Limits{}.fileBytes);
    if (read.result != sys::FileRead::Result::Read || !std::ranges::equal(AsBytes(read.bytes), sent)) return;
    std::error_code error;
    fs::remove(file, error);
}

}  // namespace

fs::path PendingUploadFile(int difficulty) {
    return ReplaysFolder() / ("pending-" + std::to_string(difficulty) + ".orvreplay");
}

void Uploader::Queue(std::span<const std::uint8_t> bytes, int difficulty) {
    if (difficulty < 1 || difficulty > 3 || bytes.empty()) return;
    fs::path file = PendingUploadFile(difficulty);
    std::string problem = sys::MakeFolders(file.parent_path().string(), 0700);
    if (problem.empty()) {
        std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        problem = sys::ReplaceFileAtomically(file.string(), text).problem;
    }
    // Sent all the same; only a retry at the next start-up is lost.
    if (!problem.empty()) std::fprintf(stderr, "orvanel: cannot keep the upload %s: %s\n", file.c_str(), problem.c_str());
    Wait({difficulty, {bytes.begin(), bytes.end()}, nullptr});
}

void Uploader::Resume() {
    if (resumed_) return;
    resumed_ = true;
    for (int difficulty = 1; difficulty <= 3; ++difficulty) {
        fs::path file = PendingUploadFile(difficulty);
        sys::FileRead read = sys::ReadRegularFile(file.string(), Limits{}.fileBytes);
        if (read.result == sys::FileRead::Result::Refused)
            std::fprintf(stderr, "orvanel: ignoring the upload %s: %s\n", file.c_str(), read.problem.c_str());
        if (read.result != sys::FileRead::Result::Read) continue;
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
    uploads_.push_back(std::move(upload));
    if (waiting_) return;
    waiting_ = true;
    asyncevent::AddAsyncEventSource(shared_from_this());
}

void Uploader::UpdateAsyncEvents() {
    if (yorv::Exchange().canSend == 0) return;  // a score submission is in flight
    const std::string& server = yorv::Exchange().server;
    // Without a server the runs stay pending for a later start.
    if (server.empty()) std::erase_if(uploads_, [](const Upload& upload) { return !upload.request; });
    for (Upload& upload : uploads_) {
        if (upload.request) continue;
        upload.request = std::make_shared<net::HttpRequest>("POST", rt::String("http://" + server + kUploadPath), this,
                                                            net::HttpRequest::PathForm::AsIs);
        upload.request->Send(upload.bytes, "application/octet-stream");
    }
    waiting_ = false;
    asyncevent::RemoveAsyncEventSource(this);
}

void Uploader::OnHttpRequestComplete(net::HttpRequest& request) {
    auto done = std::find_if(uploads_.begin(), uploads_.end(),
                             [&request](const Upload& upload) { return upload.request.get() == &request; });
    if (done == uploads_.end()) return;
    int status = request.Status();
    if (status >= 400 && status < 500) std::fprintf(stderr, "orvanel: the score server refused the run (status %d)\n", status);
    if ((status >= 200 && status < 300) || (status >= 400 && status < 500))
        RemoveIfUnchanged(PendingUploadFile(done->difficulty), done->bytes);
    uploads_.erase(done);
}

Uploader& Uploads() {
    static std::shared_ptr<Uploader> uploads = std::make_shared<Uploader>();
    return *uploads;
}

bool RunFinished(std::span<const std::uint8_t> bytes, int difficulty, int score) {
    bool best = Keep(bytes, difficulty, score);
    if (best) Uploads().Queue(bytes, difficulty);
    return best;
}

void ResumeUploads() { Uploads().Resume(); }

}  // namespace replay
