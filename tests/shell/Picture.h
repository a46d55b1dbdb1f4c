// Screenshots of the game read back as RGB pixels, for comparing what the screens showed.
#pragma once

#include <filesystem>
#include <vector>

namespace screens_test {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

class Picture {
public:
    // An empty picture when the file is missing or does not decode.
    explicit Picture(const std::filesystem::path& file);
    bool Empty() const { return pixels_.empty(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    Rgb At(int x, int y) const;
    // Whether the two pictures agree on every pixel of the box from (x, y), w x h pixels.
    bool SameBox(const Picture& other, int x, int y, int w, int h) const;
    bool operator==(const Picture& other) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<unsigned char> pixels_;
};

}  // namespace screens_test
