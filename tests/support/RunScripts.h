// Scripted play shared by the end-to-end tests.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

// The game spends this many updates on its loading screen before a --start run begins; a run
// played in-process has nothing to load.
inline constexpr int kLoadingUpdates = 60;

struct ScriptedKey {
    int update;  // counted from the first update after loading
    int code;
    bool down;
};

// The key lines of a script, for a run played in-process.
inline std::vector<ScriptedKey> ScriptKeys(const std::string& script) {
    std::vector<ScriptedKey> keys;
    std::istringstream lines(script);
    int update = 0, code = 0;
    std::string what;
    while (lines >> update >> what >> code) keys.push_back({update - kLoadingUpdates, code, what == "key-down"});
    return keys;
}

// Normal, level 1 (start the game with --start 2): the hero walks right, hops onto the ladder of
// column 6, walks left onto the trap of column 5 and waits to be struck; three more times after
// each stun. The fourth hit ends the run; the end-of-run screen hands over to the menu at its
// frame 90, by update 1200.
inline std::string FourHitsScript() {
    std::string script = "80 key-down 39\n89 key-up 39\n92 key-down 38\n94 key-up 38\n"
                         "120 key-down 37\n128 key-up 37\n";
    for (int t : {300, 600, 900}) {
        auto line = [&](int offset, const char* what) { script += std::to_string(t + offset) + " " + what + "\n"; };
        line(0, "key-down 68");  // D, the second cluster
        line(9, "key-up 68");
        line(12, "key-down 87");  // W
        line(14, "key-up 87");
        line(40, "key-down 100");  // keypad 4, the third cluster
        line(49, "key-up 100");
    }
    return script;
}

// Easy, level 1 (start the game with --start 1): the hero walks left, hopping at the ladder of
// column 2, then right along the row above through two coins (100 points); the pause menu then
// quits the run, whose end-of-run screen shows at update 400 and hands over to the menu by 430.
inline std::string CoinsScript() {
    std::string script = "80 key-down 37\n";
    for (int t = 90; t < 170; t += 6)
        script += std::to_string(t) + " key-down 38\n" + std::to_string(t + 2) + " key-up 38\n";
    return script +
           "170 key-up 37\n200 key-down 39\n260 key-up 39\n300 key-down 27\n303 key-up 27\n"
           "320 key-down 38\n322 key-up 38\n330 key-down 13\n332 key-up 13\n";
}

// From the menu: opens the options and leaves them, which saves the record (by update 140).
inline std::string SaveFromOptionsScript() {
    return "100 key-down 40\n102 key-up 40\n104 key-down 40\n106 key-up 40\n"
           "108 key-down 13\n110 key-up 13\n130 key-down 27\n132 key-up 27\n";
}

}  // namespace testing_support
