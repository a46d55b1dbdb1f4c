// The picture of the frame just rendered, saved as a PNG file.
#pragma once

#include <string>

namespace graphics {

// Reads the back buffer of the current OpenGL context (width x height pixels) and writes it as an
// RGB PNG; false when the file cannot be written.
bool SaveScreenshot(const std::string& file, int width, int height);

}  // namespace graphics
