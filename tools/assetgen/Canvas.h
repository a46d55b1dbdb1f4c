// An RGBA picture with the drawing primitives the generator's art is made of: anti-aliased shapes
// given by signed distance functions, hard-edged pixel shapes for sprites, outlines and blits.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace assetgen {

struct Col {
    float r = 0, g = 0, b = 0, a = 0;  // straight (not premultiplied) colour, 0..1
};

// 0xRRGGBB with an optional alpha.
Col Hex(uint32_t rgb, float a = 1.0f);
Col Mix(Col x, Col y, float t);
Col Shade(Col c, float f);  // scales the colour channels, keeps alpha
Col WithAlpha(Col c, float a);

struct Vec {
    float x = 0, y = 0;
};

// Signed distances (negative inside), in pixels.
float SdCircle(Vec p, Vec c, float r);
float SdBox(Vec p, Vec c, Vec half, float radius = 0);
float SdSegment(Vec p, Vec a, Vec b, float halfWidth);
float SdPolygon(Vec p, const std::vector<Vec>& poly);
float SdRing(Vec p, Vec c, float r, float halfWidth);
std::vector<Vec> StarPoints(Vec c, float outer, float inner, int points, float rotDeg);
std::vector<Vec> RegularPolygon(Vec c, float r, int sides, float rotDeg);

class Canvas {
public:
    Canvas() = default;
    Canvas(int w, int h);

    int Width() const { return w_; }
    int Height() const { return h_; }

    // Composites a colour over pixel (x, y) with the given coverage.
    void Blend(int x, int y, Col c, float coverage = 1.0f);
    void Set(int x, int y, Col c);
    Col Get(int x, int y) const;  // straight colour
    float AlphaAt(int x, int y) const;

    void Fill(Col c);

    // Anti-aliased shape: sdf(Vec pixelCentre) -> distance, paint(Vec) -> colour; only the
    // pixels in the box [x0, x1) x [y0, y1) are visited.
    template <class Sdf, class Paint>
    void Shape(float x0, float y0, float x1, float y1, Sdf sdf, Paint paint, float soft = 1.0f) {
        int ix0 = std::max(0, int(std::floor(x0))), iy0 = std::max(0, int(std::floor(y0)));
        int ix1 = std::min(w_, int(std::ceil(x1))), iy1 = std::min(h_, int(std::ceil(y1)));
        for (int y = iy0; y < iy1; ++y)
            for (int x = ix0; x < ix1; ++x) {
                Vec p{x + 0.5f, y + 0.5f};
                float d = sdf(p);
                float cov = std::clamp(0.5f - d / soft, 0.0f, 1.0f);
                if (cov > 0) Blend(x, y, paint(p), cov);
            }
    }

    // Hard-edged shape for pixel art: a pixel is painted when its centre lies inside.
    template <class Sdf>
    void PixelShape(float x0, float y0, float x1, float y1, Sdf sdf, Col c) {
        int ix0 = std::max(0, int(std::floor(x0))), iy0 = std::max(0, int(std::floor(y0)));
        int ix1 = std::min(w_, int(std::ceil(x1))), iy1 = std::min(h_, int(std::ceil(y1)));
        for (int y = iy0; y < iy1; ++y)
            for (int x = ix0; x < ix1; ++x)
                if (sdf(Vec{x + 0.5f, y + 0.5f}) <= 0) Blend(x, y, c);
    }

    // Convenience forms of Shape with a flat colour.
    void Circle(Vec c, float r, Col col);
    void Ring(Vec c, float r, float halfWidth, Col col);
    void Box(Vec c, Vec half, float radius, Col col);
    void Line(Vec a, Vec b, float halfWidth, Col col);
    void Polygon(const std::vector<Vec>& poly, Col col);

    // Pixel-art forms.
    void PxRect(int x, int y, int w, int h, Col c);
    void PxCircle(Vec c, float r, Col col);
    void PxLine(Vec a, Vec b, float halfWidth, Col col);
    void PxPolygon(const std::vector<Vec>& poly, Col col);

    // Paints `c` on every transparent pixel of the box that touches an opaque one (4-neighbours,
    // or 8 when `diagonal`), giving sprites their dark rim.
    void Outline(int x0, int y0, int w, int h, Col c, bool diagonal = false);
    // A soft blurred copy of the alpha, tinted, drawn beneath (drop shadow / glow).
    void Glow(int x0, int y0, int w, int h, Col c, float radius, Vec offset);

    // Copies `src` over this canvas with its top-left at (x, y) (alpha compositing).
    void Draw(const Canvas& src, int x, int y, float alpha = 1.0f);
    // Copies with a nearest-neighbour horizontal mirror.
    Canvas Mirrored() const;
    // The whole canvas at another size, each pixel the average of those it covers (for shrinking).
    Canvas Resized(int w, int h) const;
    Canvas Crop(int x, int y, int w, int h) const;

    // 8-bit straight RGBA, row-major.
    std::vector<uint8_t> Rgba8() const;

private:
    int w_ = 0, h_ = 0;
    std::vector<float> px_;  // premultiplied RGBA
};

}  // namespace assetgen
