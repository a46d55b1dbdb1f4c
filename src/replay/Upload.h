// Uploading a new best run to the score server: "POST /api/replays" with the replay file's bytes,
// signed with the player's key when there is one, sent once the score exchange has no submission
// in flight, so the server holds the score before the run that backs it arrives. The run waits in
// the replays folder as "pending-<difficulty>.orvreplay" until an answer settles it: 200 (a
// verdict), 400, 403 and 413 do. After 408, 429, a 5xx or no answer at all it goes again in this
// session once the server's Retry-After (or a doubling backoff) has passed; after any other answer
// it waits for the next start-up. Every start-up sends what is still pending.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "net/AsyncEvent.h"
#include "net/HttpRequest.h"

namespace replay {

inline constexpr const char* kUploadPath = "/api/replays";

std::filesystem::path PendingUploadFile(int difficulty);

// What an answer to an upload does to it.
enum class UploadOutcome {
    Settled,    // the pending file goes
    RetrySoon,  // kept, and sent again in this session
    NextStart,  // kept for the next start-up
};
// status: the answer's status, or -1 when no valid answer came.
UploadOutcome OutcomeOf(int status);

// The wait a Retry-After field asks for, in whole seconds; none unless it is plain digits.
std::optional<std::chrono::seconds> ParseRetryAfter(std::string_view text);

// The waits before runs go again when the server gave no Retry-After: first, then doubled up to
// longest.
struct Backoff {
    std::chrono::milliseconds first = std::chrono::seconds(30);
    std::chrono::milliseconds longest = std::chrono::minutes(10);
};

// Owned by a shared_ptr (it joins the asynchronous events while uploads wait for the score
// exchange or their retry); it must outlive the completion of its uploads, as the game's lives for
// the process.
class Uploader final : public net::IOnHttpRequestComplete,
                       public asyncevent::IAsyncEventSource,
                       public std::enable_shared_from_this<Uploader> {
public:
    explicit Uploader(Backoff backoff = {}) : backoff_(backoff) {}

    // Writes the run as the pending upload of its difficulty (1 to 3) and sends it.
    void Queue(std::span<const std::uint8_t> bytes, int difficulty);
    // Sends the runs left pending by earlier processes; the first call alone does anything.
    void Resume();
    // Whether an upload has been sent and not yet answered.
    bool Sending() const;

    void UpdateAsyncEvents() override;
    void OnHttpRequestComplete(net::HttpRequest& request) override;

private:
    using Clock = std::chrono::steady_clock;
    struct Upload {
        int difficulty = 0;
        std::vector<std::uint8_t> bytes;
        std::shared_ptr<net::HttpRequest> request;  // none until sent
        Clock::time_point notBefore{};               // when a retry may go
        std::chrono::milliseconds nextBackoff{};     // 0 before the first retry without Retry-After
    };
    void Wait(Upload upload);
    void Send(Upload& upload, const std::string& server);
    // Keeps an upload the answer did not settle for another try in this session.
    void Retry(Upload upload, const net::HttpRequest& answer);

    Backoff backoff_;
    std::vector<Upload> uploads_;
    bool resumed_ = false;
    bool waiting_ = false;  // among the asynchronous event sources while an upload waits to go
};

// The game's uploader.
Uploader& Uploads();

// At the end of a run: keeps it (Library.h) and uploads it when it became the best of its
// difficulty. Returns whether it did.
bool RunFinished(std::span<const std::uint8_t> bytes, int difficulty, int score);
// At start-up, once the score server is chosen: the uploads earlier runs could not finish.
void ResumeUploads();

}  // namespace replay
