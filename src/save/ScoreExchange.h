// The exchange of scores with the score server: one GET carries the player's identity, name and
// best scores (scrambled and escaped) and brings back the server's top five per difficulty.
// When the player has a key, the same query goes first as a signed claim ("POST /api/claims"),
// which is what a server that has bound the identity to that key takes; the GET follows when the
// claim is answered or after kClaimWait, whatever the claim's fate.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/AsyncEvent.h"
#include "net/HttpRequest.h"
#include "runtime/String.h"
#include "save/PlayerKey.h"

namespace yorv {

inline constexpr int kGameVersion = 1;  // YORV_GameVersion, sent with each submission

// The placeholder name: nothing is sent before the player has entered a name.
inline constexpr const char* kPlaceholderName = "Enter Name   ";

inline constexpr const char* kClaimPath = "/api/claims";
// The longest the classic request waits for the claim before it.
inline constexpr std::chrono::seconds kClaimWait{5};

// Whether the player takes part in the online tables: the game sends names and the player has
// entered one. Neither scores nor runs go to the score server before.
bool TakesPartOnline();

// The one exchange with the score server: it owns the request in flight and receives its
// completion. Its flags are written by itself, by the application object (sending allowed again
// on resume) and by the name entry (a forced send).
class ScoreExchange final : public net::IOnHttpRequestComplete {
public:
    // Submits identity, name and best scores when a name is set and sending is allowed.
    void SendScores(int mode);
    // Sends a GET of prefix and text (escaped when escape is 1), replacing the request in flight.
    void GetURL(const rt::String& prefix, const rt::String& text, int escape);
    void OnHttpRequestComplete(net::HttpRequest& request) override;
    // Sends the classic request a claim is holding back once kClaimWait has passed.
    void CheckClaimWait();

    // The key beside the current record (io::StateFile()), read or made at the first call for that
    // record; null when there is none to be had (said once on standard error).
    const PlayerKey* Key();

    std::string server;      // HOST[:PORT], chosen by the application object
    int canSend = 1;         // YORV_CanSend: 0 from a submission until its answer
    int forceSend = 0;       // YORV_ForceSend: submit at the end of this update
    int webQueue = 0;        // YORV_WebQueue: 1 after a request was sent, 2 once it completed
    rt::String webReceived;  // YORV_WebReceived: "N/A" while in flight, then the answer text

private:
    // Receives the claims' completions apart from the classic requests'.
    class ClaimReceiver final : public net::IOnHttpRequestComplete {
    public:
        explicit ClaimReceiver(ScoreExchange& exchange) : exchange_(exchange) {}
        void OnHttpRequestComplete(net::HttpRequest& request) override;

    private:
        ScoreExchange& exchange_;
    };

    void SendClaim(const rt::String& url, const PlayerKey& key);
    void SendHeldRequest();

    ClaimReceiver claimReceiver_{*this};

    std::shared_ptr<net::HttpRequest> request_;
    std::shared_ptr<net::HttpRequest> claim_;  // until answered or given up on
    rt::String heldUrl_;                      // the classic request waiting for the claim
    std::chrono::steady_clock::time_point claimDeadline_;
    std::shared_ptr<asyncevent::IAsyncEventSource> claimWait_;
    std::string keyRecord_;  // the record whose key was looked for
    std::optional<PlayerKey> key_;
};

ScoreExchange& Exchange();

// The plain submission text: identity, name, game number, version and mode, then (mode 0) the
// best score and its companion count per difficulty, closed by "YORV{".
rt::String ScoreText(int mode);
// Replaces the 19 characters a URL cannot carry as they are by "*!A!*" ... "*!U!*".
rt::String EscapeScoreText(const rt::String& text);
// "http://HOST[:PORT]/Scores.php?Game=NNNN&Score=" for the score server.
rt::String ScoreUrlPrefix(const std::string& server);
// The query of a classic request's URL: what follows "?" on its request line.
rt::String ScoreQuery(const rt::String& url);
// A claim's body: milliseconds since 1970, a line feed, then the query as the request line carries
// it (one byte per character); none when the query holds a character no request line can carry.
std::optional<std::vector<std::uint8_t>> ClaimBody(std::int64_t millisSince1970, const rt::String& query);

// The start of a server's text fit for one line on a terminal: its first line, printable ASCII
// only, at most 200 characters.
std::string PrintableLine(const rt::String& text);

// Installs the online tables (kit/State.h) from an answer; missing fields read as empty.
void ManageOnline(const rt::String& answer);

}  // namespace yorv
