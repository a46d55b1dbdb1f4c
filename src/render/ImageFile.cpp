#include "render/ImageFile.h"

#include <stb_image.h>

#include "io/Files.h"

namespace graphics {

std::optional<ImageData> LoadImageData(const rt::String& path) {
    io::FileHandle file = io::OpenFile(path, "rb");
    if (!file) return std::nullopt;
    ImageData image;
    unsigned char* pixels = stbi_load_from_file(file.get(), &image.width, &image.height, &image.components, 0);
    if (!pixels) return std::nullopt;
    image.pixels = {pixels, stbi_image_free};
    return image;
}

}  // namespace graphics
