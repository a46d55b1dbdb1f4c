// Gamepad mappings beyond those built into GLFW, in the format of SDL's controller database: from
// a gamecontrollerdb.txt in the data folder, then from SDL_GAMECONTROLLERCONFIG, so a player's
// own line wins over the shipped file for the same pad.
#pragma once

#include <cstddef>
#include <string>

namespace host {

// The largest mapping file read; the full community database is well under a megabyte.
inline constexpr std::size_t kMaxMappingFileBytes = 4u << 20;

// Hands the file's and the variable's mappings to GLFW, which must be running. A mapping file
// that cannot be used is named in one line on standard error; a missing one is no fault.
void LoadGamepadMappings();
// Reads a mapping file; nothing, with the reason in problem, when it is missing (problem empty),
// not a regular file, too large or unreadable.
std::string ReadMappingFile(const std::string& path, std::string& problem);

}  // namespace host
