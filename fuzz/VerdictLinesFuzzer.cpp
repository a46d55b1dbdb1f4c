// Feeds arbitrary bytes to the score server's reading of a verifier's answer (the child, or a
// sandbox wrapper in its place, writes it on a pipe). Whatever the input, a verdict read from it
// is written back in the same lines and reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "../server/Verifier.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<replay::Verdict> verdict = scoreserver::ParseVerdictLines(text);
    if (!verdict) return 0;
    std::optional<replay::Verdict> again = scoreserver::ParseVerdictLines(scoreserver::VerdictLines(*verdict));
    if (!again || again->kind != verdict->kind || again->score != verdict->score ||
        again->difficulty != verdict->difficulty || again->updates != verdict->updates ||
        again->reason != verdict->reason || again->name != verdict->name || again->idA != verdict->idA ||
        again->idB != verdict->idB || again->otherVersion != verdict->otherVersion)
        std::abort();
    return 0;
}
