/*
 * Builds the "OnlineScores" text from the ranked tables, one block per difficulty: the difficulty
 * number, then four fields (name, score, count, date) for every one of the kRanks places, then the
 * difficulty's player count. Places the table does not fill still get their four separators, so
 * every block has the same field count whatever the table holds.
 */
#include "AnswerText.h"

#include <algorithm>
#include <chrono>

namespace scoreserver {

namespace {

// YYYYMMDD (UTC) of a time in milliseconds since 1970.
std::string DateOf(std::int64_t millis) {
    using namespace std::chrono;
    year_month_day day{floor<days>(sys_time<milliseconds>(milliseconds(millis)))};
    // The calendar day becomes year * 10000 + month * 100 + day, so a four-digit year gives eight
    // digits.
    int value = static_cast<int>(day.year()) * 10000 + static_cast<int>(static_cast<unsigned>(day.month())) * 100 +
                static_cast<int>(static_cast<unsigned>(day.day()));
    return std::to_string(value);
}

// Appends "{value" in place, without a temporary string per field.
void AddField(std::string& text, const std::string& value) {
    text += '{';
    text += value;
}

}  // namespace

std::string AnswerName(const std::string& name) {
    // find_last_not_of gives npos on an empty or all-space name, and npos + 1 wraps to 0, so the
    // result is empty; "Ada  " keeps indexes 0..2 and becomes "Ada".
    std::string shown = name.substr(0, name.find_last_not_of(' ') + 1);
    std::replace(shown.begin(), shown.end(), '{', ' ');
    return shown;
}

std::string AnswerText(const OnlineTables& tables) {
    std::string text = "OnlineScores";
    for (size_t d = 0; d < tables.top.size(); ++d) {
        AddField(text, std::to_string(d + 1));
        for (size_t r = 0; r < OnlineTables::kRanks; ++r) {
            if (r < tables.top[d].size()) {
                const TableEntry& entry = tables.top[d][r];
                AddField(text, AnswerName(entry.name));
                AddField(text, std::to_string(entry.score));
                AddField(text, std::to_string(entry.count));
                AddField(text, DateOf(entry.achieved));
            } else {
                // Four separators with empty values, the same shape as the four AddField calls
                // above.
                text += "{{{{";
            }
        }
        AddField(text, std::to_string(tables.players[d]));
    }
    return text;
}

}  // namespace scoreserver
