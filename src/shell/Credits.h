// The credits: a table of five-line entries filled at start-up, and the screen that rolls them
// one at a time over turning rings, with the headings of the entries to come at the side.
#pragma once

#include <array>

#include "runtime/String.h"

namespace yorv {

extern std::array<rt::String, 1024> YORV_Cred;  // entry k is elements 5k .. 5k + 4
extern int YORV_Creds;                          // strings in use, a multiple of 5
extern int YORV_CredTickA;                      // zoom timer of the entry on show
extern int YORV_CredTickB;                      // string index of the entry on show

// Appends one entry; an entry that would not fit in the table is dropped.
void AddCredit(const rt::String& f0, const rt::String& f1, const rt::String& f2, const rt::String& f3,
               const rt::String& f4);
// The game's own entries.
void DefaultCredits();
// One update of the screen (overlay 2). Returns 0.
int Credits();

}  // namespace yorv
