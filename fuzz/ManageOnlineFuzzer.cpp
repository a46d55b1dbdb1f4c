// Feeds arbitrary score-server answers to the online tables: whatever the text, only the 15
// table entries of the three difficulties change, and an installed name never holds more than
// the answer it came from.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kit/State.h"
#include "save/ScoreExchange.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    rt::String answer = rt::String::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    yorv::online.scores[19] = 7;
    yorv::online.scores[80] = 7;
    yorv::ManageOnline(answer);
    if (yorv::online.scores[19] != 7 || yorv::online.scores[80] != 7) std::abort();
    if (yorv::online.board == 0) return 0;  // a foreign answer leaves the tables as they were
    for (int entry = 20; entry < 80; ++entry)
        if (yorv::online.names[entry].Length() > answer.Length()) std::abort();
    return 0;
}
