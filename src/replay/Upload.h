// Uploading a new best run to the score server: "POST /api/replays" with the replay file's bytes,
// sent once the score exchange has no submission in flight, so the server holds the score before
// the run that backs it arrives. Until the server answers, 2xx (taken) or 4xx (refused for good),
// the run waits in the replays folder as "pending-<difficulty>.orvreplay"; with no answer or a 5xx
// it stays there and goes again at the next start-up.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "net/AsyncEvent.h"
#include "net/HttpRequest.h"

namespace replay {

inline constexpr const char* kUploadPath = "/api/replays";

std::filesystem::path PendingUploadFile(int difficulty);

// Owned by a shared_ptr (it joins the asynchronous events while uploads wait for the score
// exchange); it must outlive the completion of its uploads, as the game's lives for the process.
class Uploader final : public net::IOnHttpRequestComplete,
                       public asyncevent::IAsyncEventSource,
                       public std::enable_shared_from_this<Uploader> {
public:
    // Writes the run as the pending upload of its difficulty (1 to 3) and sends it.
    void Queue(std::span<const std::uint8_t> bytes, int difficulty);
    // Sends the runs left pending by earlier processes; the first call alone does anything.
    void Resume();

    void UpdateAsyncEvents() override;
    void OnHttpRequestComplete(net::HttpRequest& request) override;

private:
    struct Upload {
        int difficulty = 0;
        std::vector<std::uint8_t> bytes;
        std::shared_ptr<net::HttpRequest> request;  // none until sent
    };
    void Wait(Upload upload);

    std::vector<Upload> uploads_;
    bool resumed_ = false;
    bool waiting_ = false;  // among the asynchronous event sources until the exchange is idle
};

// The game's uploader.
Uploader& Uploads();

// At the end of a run: keeps it (Library.h) and uploads it when it became the best of its
// difficulty. Returns whether it did.
bool RunFinished(std::span<const std::uint8_t> bytes, int difficulty, int score);
// At start-up, once the score server is chosen: the uploads earlier runs could not finish.
void ResumeUploads();

}  // namespace replay
