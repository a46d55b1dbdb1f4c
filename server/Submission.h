// A score submission as the game sends it: the escaped, scrambled text of the Score query value
// decoded back into the player's identity, name and best score per difficulty.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace scoreserver {

inline constexpr int kGameNumber = 514;
inline constexpr int kDifficulties = 3;
inline constexpr int kIdentityLength = 17;
inline constexpr int kNameLength = 13;
// The longest plain text the game can send: every score and count at 11 characters.
inline constexpr int kMaxPlainLength = 47 + kDifficulties * 24 + 5;
// Every plain character may come escaped as a five-character code.
inline constexpr int kMaxEscapedLength = 5 * kMaxPlainLength;

struct DifficultyBest {
    int score = 0;
    int count = 0;  // the companion count the game keeps with its best score
};

struct Submission {
    std::string identity;  // 17 digits: the creation date YYYYMMDD, then 9 digits
    std::string name;      // 13 characters in 32..123, as typed (padded with spaces)
    int version = 0;
    std::array<DifficultyBest, kDifficulties> bests{};
};

// Strict reading of a plain submission text of mode 0, e.g.
// "20240101101010123{Tester       {0514{0001{0000{4321{9{0{0{0{0{YORV{".
std::optional<Submission> ParseScoreText(std::string_view plain);

// The whole way back from the Score value: escape codes, scrambling, strict reading. The game's
// escaping is not one to one ("*" and "!" travel as they are, so a scrambled text may itself hold
// "*!A!*" or a "*!" that starts no code); every reading of the codes is tried, within a bound,
// until one gives a valid text.
std::optional<Submission> DecodeSubmission(std::string_view escaped);

}  // namespace scoreserver
