// Score values made exactly as the game makes them: its own plain-text layout, scrambler and
// escaping.
#pragma once

#include <mutex>
#include <string>

#include "save/ScoreExchange.h"
#include "save/Scrambler.h"

namespace servertest {

inline std::string PlainScoreText(const std::string& identity, const std::string& name, int easy, int easyCount = 0,
                                  int normal = 0, int hard = 0) {
    return identity + "{" + name + "{0514{0001{0000{" + std::to_string(easy) + "{" + std::to_string(easyCount) + "{" +
           std::to_string(normal) + "{0{" + std::to_string(hard) + "{0{YORV{";
}

// The scrambler keeps its key in process-wide state, as the game (one thread) does; tests that
// submit from several threads take turns with it.
inline std::string ScrambledAndEscaped(const std::string& plain) {
    static std::mutex scramblerMutex;
    std::lock_guard lock(scramblerMutex);
    yorv::SetGameNumber(514);
    yorv::SetKeyword(yorv::kScoreKeyword);
    return yorv::EscapeScoreText(yorv::Scramble(rt::String(plain))).ToUtf8();
}

inline std::string GameScore(const std::string& identity, const std::string& name, int easy, int easyCount = 0,
                             int normal = 0, int hard = 0) {
    return ScrambledAndEscaped(PlainScoreText(identity, name, easy, easyCount, normal, hard));
}

}  // namespace servertest
