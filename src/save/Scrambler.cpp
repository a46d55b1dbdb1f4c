#include "save/Scrambler.h"

#include <cstdlib>
#include <vector>

#include "kit/State.h"

namespace yorv {

// Replaced by the real keyword before anything is scrambled.
rt::String YORV_Keyword("orvanel");
std::array<int, 64> YORV_Scramble{};

void SetKeyword(const rt::String& keyword) {
    YORV_Keyword = keyword;
    Rescramble();
}

void SetGameNumber(int number) {
    YORV_GameNum = std::abs(number);
    Rescramble();
}

void Rescramble() {
    int length = YORV_Keyword.Length();
    if (length == 0 || YORV_GameNum <= 0) return;
    YORV_Scramble = ScrambleTable(std::u16string_view(YORV_Keyword.Data(), static_cast<size_t>(length)), YORV_GameNum);
}

rt::String Scramble(const rt::String& text) {
    std::vector<char16_t> out(static_cast<size_t>(text.Length()));
    int sum = 0;
    for (int i = 0; i < text.Length(); ++i) {
        int ch = text[i];
        int k = ch >= 32 && ch <= 123 ? ch - 32 : 0;
        sum = (sum + YORV_Scramble[i % 64]) % 92;
        out[static_cast<size_t>(i)] = static_cast<char16_t>((k + sum) % 92 + 32);
    }
    return rt::String(out.data(), text.Length());
}

}  // namespace yorv
