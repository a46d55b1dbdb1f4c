// Picture files decoded into 8-bit pixels (stb_image: PNG and the other common formats).
#pragma once

#include <memory>
#include <optional>

#include "runtime/String.h"

namespace graphics {

// Pixel memory as the decoder hands it out, or allocated with malloc.
using PixelData = std::unique_ptr<unsigned char[], void (*)(void*)>;

struct ImageData {
    PixelData pixels{nullptr, nullptr};
    int width = 0, height = 0, components = 0;
};

// Rows top to bottom, in the file's own number of components; nothing when the file is missing
// or does not decode.
std::optional<ImageData> LoadImageData(const rt::String& path);

}  // namespace graphics
