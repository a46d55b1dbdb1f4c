// The JSON interface for web pages and community tools, beside the game's own exchange:
//   GET /api/scores?difficulty=N[&limit=K][&offset=M]  a difficulty's ranked table, K rows
//                                                      (default 10, at most 100) from rank M + 1
//   GET /api/player/ID                                 one identity's name, and per difficulty
//                                                      its best with its rank
//   GET /api/replays/N                                 the verified run N, as its file with
//                                                      the player's identity zeroed
// Every score says whether a replay verified it, and names the run that did. Names read as the
// game shows them. Identities appear only where the caller named one: an identity is all an
// unsigned submission needs to take over a player who never signed.
#pragma once

#include <string_view>

#include "ScoreService.h"

namespace scoreserver {

// path starts with "/api/"; query is the target after "?", or "". A failing database throws
// StoreError, which the caller answers like any other database failure.
Reply HandleApi(std::string_view path, std::string_view query, ScoreStore& store);

// A JSON string of ASCII text, safe inside an HTML script too.
std::string JsonString(std::string_view text);
// A JSON answer any page may read.
Reply JsonReply(int status, std::string body, std::string note);

// The name a downloaded run is saved under: "<name>-<difficulty>.orvreplay", the name reduced to
// letters, digits, "-" and "_".
std::string ReplayFileName(std::string_view name, int difficulty);

}  // namespace scoreserver
