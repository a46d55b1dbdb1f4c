// A sprite sheet: one picture holding a grid of equal frames, read left to right, top to bottom,
// plus the file it is written to inside the data folder.
#pragma once

#include <string>

#include "Canvas.h"

namespace assetgen {

class Sheet {
public:
    Sheet(std::string relPath, int frameW, int frameH, int frames, int columns);

    const std::string& Path() const { return path_; }
    int FrameW() const { return fw_; }
    int FrameH() const { return fh_; }
    int Frames() const { return frames_; }
    int Columns() const { return cols_; }
    Canvas& Pixels() { return canvas_; }
    const Canvas& Pixels() const { return canvas_; }

    // Top-left corner of frame i in the picture.
    int X(int i) const { return (i % cols_) * fw_; }
    int Y(int i) const { return (i / cols_) * fh_; }
    // Draws a frame-sized canvas into frame i.
    void Put(int i, const Canvas& frame);
    Canvas Frame(int i) const;

private:
    std::string path_;
    int fw_, fh_, frames_, cols_;
    Canvas canvas_;
};

// Deterministic random numbers (xorshift), so every run writes the same bytes.
class Rng {
public:
    explicit Rng(uint32_t seed) : s_(seed ? seed : 1) {}
    uint32_t Next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    float Unit() { return (Next() >> 8) * (1.0f / 16777216.0f); }  // 0 <= u < 1
    float Range(float a, float b) { return a + (b - a) * Unit(); }
    int Int(int lo, int hi) { return lo + int(Next() % uint32_t(hi - lo + 1)); }

private:
    uint32_t s_;
};

}  // namespace assetgen
