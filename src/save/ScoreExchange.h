// The exchange of scores with the score server: one GET carries the player's identity, name and
// best scores (scrambled and escaped) and brings back the server's top five per difficulty.
#pragma once

#include <memory>
#include <string>

#include "net/HttpRequest.h"
#include "runtime/String.h"

namespace yorv {

inline constexpr int kGameVersion = 1;  // YORV_GameVersion, sent with each submission

// The placeholder name: nothing is sent before the player has entered a name.
inline constexpr const char* kPlaceholderName = "Enter Name   ";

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

    std::string server;      // HOST[:PORT], chosen by the application object
    int canSend = 1;         // YORV_CanSend: 0 from a submission until its answer
    int forceSend = 0;       // YORV_ForceSend: submit at the end of this update
    int webQueue = 0;        // YORV_WebQueue: 1 after a request was sent, 2 once it completed
    rt::String webReceived;  // YORV_WebReceived: "N/A" while in flight, then the answer text

private:
    std::shared_ptr<net::HttpRequest> request_;
};

ScoreExchange& Exchange();

// The plain submission text: identity, name, game number, version and mode, then (mode 0) the
// best score and its companion count per difficulty, closed by "YORV{".
rt::String ScoreText(int mode);
// Replaces the 19 characters a URL cannot carry as they are by "*!A!*" ... "*!U!*".
rt::String EscapeScoreText(const rt::String& text);
// "http://HOST[:PORT]/Scores.php?Game=NNNN&Score=" for the score server.
rt::String ScoreUrlPrefix(const std::string& server);
// Installs the online tables (kit/State.h) from an answer; missing fields read as empty.
void ManageOnline(const rt::String& answer);

}  // namespace yorv
