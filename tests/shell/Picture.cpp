/*
 * Reads a screenshot file into memory as tightly packed RGB bytes, row after row, three per pixel,
 * so that tests can compare what the game drew. At reads one pixel from that copy, SameBox
 * compares a box of two pictures pixel by pixel, and operator== compares the sizes and then every
 * byte.
 */
#include "Picture.h"

#include <stb_image.h>

#include <memory>

namespace screens_test {

Picture::Picture(const std::filesystem::path& file) {
    int channels = 0;
    // Asking stb_image for 3 channels makes it convert the file to RGB whatever it holds; the
    // unique_ptr hands the buffer back to stbi_image_free on both return paths.
    std::unique_ptr<unsigned char, void (*)(void*)> data(stbi_load(file.c_str(), &width_, &height_, &channels, 3),
                                                         stbi_image_free);
    if (!data) {
        // Zero size keeps Width and Height in line with the empty pixel vector.
        width_ = height_ = 0;
        return;
    }
    pixels_.assign(data.get(), data.get() + static_cast<size_t>(width_) * height_ * 3);
}

Rgb Picture::At(int x, int y) const {
    // Pixel (2, 1) of a picture 4 wide starts at byte (1 * 4 + 2) * 3 = 18; x and y must lie
    // inside the picture.
    const unsigned char* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 3];
    return {p[0], p[1], p[2]};
}

bool Picture::SameBox(const Picture& other, int x, int y, int w, int h) const {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            Rgb a = At(i, j), b = other.At(i, j);
            // Both pictures are read at the same coordinates, so the box must lie inside each of
            // them.
            if (a.r != b.r || a.g != b.g || a.b != b.b) return false;
        }
    return true;
}

bool Picture::operator==(const Picture& other) const {
    return width_ == other.width_ && height_ == other.height_ && pixels_ == other.pixels_;
}

}  // namespace screens_test
