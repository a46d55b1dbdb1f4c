// Writing pictures as PNG files, and the contact sheets that show every frame boxed and numbered.
#pragma once

#include <filesystem>

#include "Sheet.h"

namespace assetgen {

// Writes the canvas as an 8-bit RGBA PNG, creating the folder; throws on failure.
void WritePng(const std::filesystem::path& path, const Canvas& canvas);

// A picture of the sheet with every frame on a checkerboard, boxed and labelled with its number.
Canvas ContactSheet(const Sheet& sheet);

}  // namespace assetgen
