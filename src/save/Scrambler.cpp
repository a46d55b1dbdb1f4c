/*
 * Keeps the scramble table in step with the keyword and game number and applies the running-sum
 * substitution to submission text.
 */
#include "save/Scrambler.h"

#include <cstdlib>
#include <vector>

#include "kit/State.h"

namespace yorv {

void SetKeyword(const rt::String& keyword) {
    scrambler.keyword = keyword;
    Rescramble();
}

void SetGameNumber(int number) {
    flow.gameNum = std::abs(number);
    Rescramble();
}

void Rescramble() {
    int length = scrambler.keyword.Length();
    // With an empty keyword or game number 0 the previous table stays.
    if (length == 0 || flow.gameNum <= 0) return;
    scrambler.table = ScrambleTable(std::u16string_view(scrambler.keyword.Data(), static_cast<size_t>(length)), flow.gameNum);
}

rt::String Scramble(const rt::String& text) {
    std::vector<char16_t> out(static_cast<size_t>(text.Length()));
    int sum = 0;
    for (int i = 0; i < text.Length(); ++i) {
        int ch = text[i];
        // Characters outside 32..123 scramble as a space would; with table[0] = 5, "!" (k = 1)
        // becomes 1 + 5 + 32 = 38, that is "&".
        int k = ch >= 32 && ch <= 123 ? ch - 32 : 0;
        // The sum runs over every character while the table repeats every 64.
        sum = (sum + scrambler.table[i % 64]) % 92;
        out[static_cast<size_t>(i)] = static_cast<char16_t>((k + sum) % 92 + 32);
    }
    return rt::String(out.data(), text.Length());
}

}  // namespace yorv
