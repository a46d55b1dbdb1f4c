// A run played by the real game from a script and recorded with --record, made once per test
// program: Easy, level 1, two coins for 100 points, then the pause menu quits.
#pragma once

#include <string>

namespace servertest {

struct RecordedRun {
    std::string bytes;     // the file, or "" when the game recorded nothing
    std::string identity;  // the player's 17 digits, as the score tables know them
    int score = 0;
    std::string error;  // what went wrong making it
};

const RecordedRun& TheRecordedRun();

// The run as the server hands it out: the player's identity zeroed.
std::string WithoutIdentity(const std::string& bytes);

// The game's POST /api/replays of the bytes.
std::string UploadRequest(const std::string& bytes);
// Sends it from the address `from`; the whole response.
std::string UploadRun(int port, const std::string& bytes, const std::string& from = "127.0.0.1");

}  // namespace servertest
