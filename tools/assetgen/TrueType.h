// Rasterising glyphs and words from a TrueType font file into coverage masks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Canvas.h"

namespace assetgen {

// A glyph or a word as coverage values 0..1, positioned relative to the pen origin on the
// baseline: pixel (0, 0) of the mask lies at (originX + x0, baselineY + y0).
struct Mask {
    int w = 0, h = 0, x0 = 0, y0 = 0;
    std::vector<float> a;
    float At(int x, int y) const {
        return (x < 0 || y < 0 || x >= w || y >= h) ? 0.0f : a[size_t(y) * w + x];
    }
};

class TrueType {
public:
    explicit TrueType(const std::string& path);  // throws when the file cannot be read
    ~TrueType();
    TrueType(const TrueType&) = delete;
    TrueType& operator=(const TrueType&) = delete;

    // Scale factor that makes the font's em square `px` pixels tall.
    float ScaleForEm(float px) const;
    // One glyph at the given scale, optionally squeezed horizontally by `squeezeX`.
    Mask Glyph(int codepoint, float scale, float squeezeX = 1.0f) const;
    // A word with the font's advances and kerning.
    Mask Word(const std::string& text, float scale) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A copy of the mask grown by `radius` pixels (for outlines), with soft edges.
Mask Dilated(const Mask& m, float radius);

// Composites a mask onto the canvas with its pen origin at (ox, baseline); paint gives the colour
// at a canvas point.
template <class Paint>
void DrawMask(Canvas& c, const Mask& m, float ox, float baseline, Paint paint) {
    int bx = int(std::lround(ox)) + m.x0, by = int(std::lround(baseline)) + m.y0;
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            float a = m.a[size_t(y) * m.w + x];
            if (a > 0) c.Blend(bx + x, by + y, paint(Vec{float(bx + x) + 0.5f, float(by + y) + 0.5f}), a);
        }
}

inline void DrawMask(Canvas& c, const Mask& m, float ox, float baseline, Col col) {
    DrawMask(c, m, ox, baseline, [&](Vec) { return col; });
}

}  // namespace assetgen
