// Feeds arbitrary bytes to the score server's decoding: as an escaped Score value and as a
// request head whose Score value is decoded in turn. Whatever the input, a decoded submission
// holds a 17-digit identity and a 13-character name in 32..123, and made again the way the game
// makes it, it decodes to the same submission.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "../server/RequestHead.h"
#include "../server/Submission.h"
#include "save/ScrambleTable.h"

namespace {

using scoreserver::Submission;

std::string Number(int value) { return std::to_string(value); }

// The game's way: plain text, running-sum scrambling, escape codes.
std::string Encode(const Submission& s) {
    std::string plain = s.identity + "{" + s.name + "{0514{" + std::string(4 - Number(s.version).size(), '0') +
                        Number(s.version) + "{0000{";
    for (const scoreserver::DifficultyBest& best : s.bests)
        plain += Number(best.score) + "{" + Number(best.count) + "{";
    plain += "YORV{";
    std::array<int, 64> table = yorv::ScrambleTable(std::string_view(yorv::kScoreKeyword), 514);
    std::string escaped;
    int sum = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        sum = (sum + table[i % 64]) % 92;
        char out = static_cast<char>((plain[i] - 32 + sum) % 92 + 32);
        std::string_view code;
        for (const yorv::ScoreEscape& escape : yorv::kScoreEscapes)
            if (escape.character == out) code = escape.code;
        escaped += code.empty() ? std::string(1, out) : std::string(code);
    }
    return escaped;
}

void Check(std::string_view escaped) {
    std::optional<Submission> s = scoreserver::DecodeSubmission(escaped);
    if (!s) return;
    if (s->identity.size() != 17 || s->name.size() != 13) std::abort();
    for (char c : s->identity)
        if (c < '0' || c > '9') std::abort();
    for (char c : s->name)
        if (c < 32 || c > 123) std::abort();
    std::optional<Submission> again = scoreserver::DecodeSubmission(Encode(*s));
    if (!again || again->identity != s->identity || again->name != s->name || again->version != s->version)
        std::abort();
    for (size_t d = 0; d < s->bests.size(); ++d)
        if (again->bests[d].score != s->bests[d].score || again->bests[d].count != s->bests[d].count) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    Check(input);
    std::string_view head = input.substr(0, scoreserver::HeadLength(input));
    if (std::optional<scoreserver::RequestHead> request = scoreserver::ParseRequestHead(head))
        if (std::optional<std::string> score = scoreserver::QueryValue(request->query, "Score")) Check(*score);
    return 0;
}
