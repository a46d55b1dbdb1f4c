// The save record: settings, the player's name, the user identity and the local score tables
// (the player's profile, kit/State.h), written as one text of "|"-terminated decimal fields with
// checksums over each part.
#pragma once

#include <array>

#include "runtime/String.h"

namespace yorv {

// The record text of the tables as they stand (sets the game-number setting first).
rt::String BuildRecord();
// Installs what a record holds; a missing, foreign or damaged record keeps the defaults.
void InstallRecord(const rt::String& record);

// Whether a text reads as a record: the head, then decimal fields (damaged or short ones too, as
// InstallRecord takes what they hold).
bool ReadsAsRecord(const rt::String& text);

// Writes the record through the host's state file.
void Save();
// Reads the state file and installs its record.
void Load();

void NewUser();
// Adds the identity made from a local date (year, month, day, hour, minute, second) and a random
// value in [0, 1); the name becomes "Name".
void MakeIdentity(const std::array<int, 7>& date, float random);
// The 17-digit identity text: date, then time and random part.
rt::String MyUserID();
// The player's name as exactly 13 characters; the untouched placeholder reads "Enter Name".
rt::String MyName();

}  // namespace yorv
