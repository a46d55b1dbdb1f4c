// The exchange of scores with the score server: one GET carries the player's identity, name and
// best scores (scrambled and escaped) and brings back the server's top five per difficulty.
#pragma once

#include "save/OnlineScores.h"
#include "runtime/String.h"

namespace yorv {

extern int YORV_GameVersion;  // sent with each submission
extern int YORV_WebQueue;            // 1 after a request was sent, 2 once it completed
extern rt::String YORV_WebReceived;  // "N/A" while in flight, then the answer text

// The placeholder name: nothing is sent before the player has entered a name.
inline constexpr const char* kPlaceholderName = "Enter Name   ";

// The plain submission text: identity, name, game number, version and mode, then (mode 0) the
// best score and its companion count per difficulty, closed by "YORV{".
rt::String ScoreText(int mode);
// Replaces the 19 characters a URL cannot carry as they are by "*!A!*" ... "*!U!*".
rt::String EscapeScoreText(const rt::String& text);
// "http://HOST[:PORT]/Scores.php?Game=NNNN&Score=" for the chosen score server.
rt::String ScoreUrlPrefix();
// Installs the online tables from an answer; missing fields read as empty.
void ManageOnline(const rt::String& answer);
// Submits the scores through the application object (nothing happens without one).
void SendScores(int mode);

}  // namespace yorv
