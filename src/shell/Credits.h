// The credits: a table of five-line entries filled at start-up, and the screen that rolls them
// one at a time over turning rings, with the headings of the entries to come at the side.
#pragma once

#include <array>

#include "runtime/String.h"

namespace yorv {

// The roll's entries and where it stands. Written by AddCredit at start-up and by the screen.
struct CreditsRoll {
    std::array<rt::String, 1024> cred;  // YORV_Cred: entry k is elements 5k .. 5k + 4
    int creds = 0;                      // YORV_Creds: strings in use, a multiple of 5
    int tickA = 0;                      // YORV_CredTickA: zoom timer of the entry on show
    int tickB = 0;                      // YORV_CredTickB: string index of the entry on show
};
inline CreditsRoll credits;

// Appends one entry; an entry that would not fit in the table is dropped.
void AddCredit(const rt::String& f0, const rt::String& f1, const rt::String& f2, const rt::String& f3,
               const rt::String& f4);
// The game's own entries.
void DefaultCredits();
// One update of the screen (the credits overlay). Returns 0.
int Credits();

}  // namespace yorv
