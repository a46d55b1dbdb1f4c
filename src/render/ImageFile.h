// Picture files decoded into 8-bit pixels in the file's own number of components (1 grey, 2 grey
// and alpha, 3 RGB, 4 RGBA). PNG files go through libpng a few rows at a time, so even the largest
// picture needs memory for a band of rows only; other formats (stb_image) and interlaced PNG files
// are decoded whole when opened.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "runtime/String.h"

namespace graphics {

// Pixel memory as the decoder hands it out, or allocated with malloc.
using PixelData = std::unique_ptr<unsigned char[], void (*)(void*)>;

struct ImageData {
    PixelData pixels{nullptr, nullptr};
    int width = 0, height = 0, components = 0;
};

// Reads a picture's rows from top to bottom.
class ImageReader {
public:
    // Opens the file and reads its header; Opened() tells whether that worked. What fails, and a
    // picture larger than 4096 x 4096, is named in one line on standard error.
    explicit ImageReader(const rt::String& path);
    ~ImageReader();
    ImageReader(const ImageReader&) = delete;
    ImageReader& operator=(const ImageReader&) = delete;

    bool Opened() const { return width_ > 0; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Components() const { return components_; }
    size_t RowBytes() const { return static_cast<size_t>(width_) * static_cast<size_t>(components_); }
    // Decodes the next count rows into out (count * RowBytes() bytes); false when the file turns
    // out to be damaged or has no more rows. After the last row the rest of the file is checked.
    bool ReadRows(unsigned char* out, int count);

private:
    struct Png;

    bool OpenWhole(std::FILE* file);
    // One line on standard error naming the file.
    void Report(const std::string& problem) const;
    // Whether a picture of that size may be decoded; reported when not.
    bool WithinSizeLimit(int width, int height) const;

    rt::String path_;

    std::unique_ptr<Png> png_;  // a PNG decoded as its rows are asked for
    PixelData whole_{nullptr, nullptr};  // the other pictures, decoded when opened
    int width_ = 0, height_ = 0, components_ = 0;
    int nextRow_ = 0;
};

// The whole picture; nothing when the file is missing or does not decode (named on standard error).
std::optional<ImageData> LoadImageData(const rt::String& path);

}  // namespace graphics
