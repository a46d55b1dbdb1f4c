// Drawing primitives of the asset generator.
#include "Canvas.h"

namespace assetgen {

// Each 8-bit field is shifted out and divided by 255, e.g. 0xff8000 gives r 1, g 128/255 ≈ 0.502,
// b 0.
Col Hex(uint32_t rgb, float a) {
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a};
}

// Linear interpolation of all four channels, alpha included. t is not clamped, so values outside
// 0..1 extrapolate.
Col Mix(Col x, Col y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
}

// Each channel is clamped after scaling, so f = 1.5 on 0.8 gives 1.0 rather than 1.2.
Col Shade(Col c, float f) {
    return {std::clamp(c.r * f, 0.0f, 1.0f), std::clamp(c.g * f, 0.0f, 1.0f),
            std::clamp(c.b * f, 0.0f, 1.0f), c.a};
}

Col WithAlpha(Col c, float a) { return {c.r, c.g, c.b, a}; }

static float Len(float x, float y) { return std::sqrt(x * x + y * y); }

float SdCircle(Vec p, Vec c, float r) { return Len(p.x - c.x, p.y - c.y) - r; }

// The half-extents are shrunk by radius, the distance to that inner box is taken, and radius is
// subtracted again, which rounds the corners. Example with c (0,0), half (10,5), radius 0 and p
// (12,0): qx = 2, qy = -5, giving length(2,0) + min(2,0) = 2.
float SdBox(Vec p, Vec c, Vec half, float radius) {
    float qx = std::fabs(p.x - c.x) - half.x + radius;
    float qy = std::fabs(p.y - c.y) - half.y + radius;
    return Len(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}

// p is projected onto ab and the parameter h is clamped to 0..1, so the ends become round caps. A
// zero-length segment skips the division and measures from a.
float SdSegment(Vec p, Vec a, Vec b, float halfWidth) {
    float px = p.x - a.x, py = p.y - a.y, bx = b.x - a.x, by = b.y - a.y;
    float len2 = bx * bx + by * by;
    float h = len2 > 0 ? std::clamp((px * bx + py * by) / len2, 0.0f, 1.0f) : 0.0f;
    return Len(px - bx * h, py - by * h) - halfWidth;
}

// The result is the square root of the smallest squared distance to any edge, starting from vertex
// 0. Its sign flips once for each edge that crosses p's row on the matching side, so an odd count
// leaves it negative (inside). Edge (j, i) starts with j = n - 1, which closes the polygon.
float SdPolygon(Vec p, const std::vector<Vec>& v) {
    size_t n = v.size();
    float d = (p.x - v[0].x) * (p.x - v[0].x) + (p.y - v[0].y) * (p.y - v[0].y);
    float s = 1.0f;
    for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
        float wx = p.x - v[i].x, wy = p.y - v[i].y;
        float h = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
        float bx = wx - ex * h, by = wy - ey * h;
        d = std::min(d, bx * bx + by * by);
        // c1 and c2 are equal exactly when the edge straddles the horizontal line through p. c3
        // says which side of the edge p lies on, so only crossings in one winding sense flip the
        // sign.
        bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = ex * wy > ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// The band extends halfWidth on both sides of the circle of radius r.
float SdRing(Vec p, Vec c, float r, float halfWidth) {
    return std::fabs(Len(p.x - c.x, p.y - c.y) - r) - halfWidth;
}

// Gives 2 * points vertices that alternate outer (even i) and inner radius, 180 / points degrees
// apart. Using sin for x and subtracting cos for y measures angles clockwise from straight up with
// y pointing down. With points 5 and rotDeg 0, vertex 0 is (c.x, c.y - outer) and vertex 1 sits at
// 36° on the inner radius.
std::vector<Vec> StarPoints(Vec c, float outer, float inner, int points, float rotDeg) {
    std::vector<Vec> v;
    for (int i = 0; i < points * 2; ++i) {
        float a = (rotDeg + 180.0f * i / points) * 3.14159265f / 180.0f;
        float r = (i % 2) ? inner : outer;
        v.push_back({c.x + std::sin(a) * r, c.y - std::cos(a) * r});
    }
    return v;
}

std::vector<Vec> RegularPolygon(Vec c, float r, int sides, float rotDeg) {
    std::vector<Vec> v;
    for (int i = 0; i < sides; ++i) {
        float a = (rotDeg + 360.0f * i / sides) * 3.14159265f / 180.0f;
        v.push_back({c.x + std::sin(a) * r, c.y - std::cos(a) * r});
    }
    return v;
}

// The buffer holds w * h * 4 floats; all zero means fully transparent.
Canvas::Canvas(int w, int h) : w_(w), h_(h), px_(size_t(w) * h * 4, 0.0f) {}

// Source-over in premultiplied storage: out = colour * a + dst * (1 - a), with a = c.a * coverage.
// Example: white with coverage 0.5 over a transparent pixel stores (0.5, 0.5, 0.5, 0.5), which Get
// reads back as white at alpha 0.5.
void Canvas::Blend(int x, int y, Col c, float coverage) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (a <= 0) return;
    float* p = &px_[(size_t(y) * w_ + x) * 4];
    float k = 1.0f - a;
    p[0] = c.r * a + p[0] * k;
    p[1] = c.g * a + p[1] * k;
    p[2] = c.b * a + p[2] * k;
    p[3] = a + p[3] * k;
}

// Overwrites the pixel with no blending, converting straight colour to premultiplied.
void Canvas::Set(int x, int y, Col c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    float* p = &px_[(size_t(y) * w_ + x) * 4];
    p[0] = c.r * c.a;
    p[1] = c.g * c.a;
    p[2] = c.b * c.a;
    p[3] = c.a;
}

// Undoes the premultiplication. A transparent or out-of-range pixel returns an all-zero Col.
Col Canvas::Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return {};
    const float* p = &px_[(size_t(y) * w_ + x) * 4];
    if (p[3] <= 0) return {};
    return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

// Out-of-range pixels read as alpha 0.
float Canvas::AlphaAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return 0;
    return px_[(size_t(y) * w_ + x) * 4 + 3];
}

void Canvas::Fill(Col c) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) Set(x, y, c);
}

// The box is padded by one pixel so the anti-aliased fringe is visited; coverage only reaches 0 at
// distance 0.5.
void Canvas::Circle(Vec c, float r, Col col) {
    Shape(c.x - r - 1, c.y - r - 1, c.x + r + 1, c.y + r + 1,
          [&](Vec p) { return SdCircle(p, c, r); }, [&](Vec) { return col; });
}

void Canvas::Ring(Vec c, float r, float hw, Col col) {
    float e = r + hw + 1;
    Shape(c.x - e, c.y - e, c.x + e, c.y + e, [&](Vec p) { return SdRing(p, c, r, hw); },
          [&](Vec) { return col; });
}

void Canvas::Box(Vec c, Vec half, float radius, Col col) {
    Shape(c.x - half.x - 1, c.y - half.y - 1, c.x + half.x + 1, c.y + half.y + 1,
          [&](Vec p) { return SdBox(p, c, half, radius); }, [&](Vec) { return col; });
}

void Canvas::Line(Vec a, Vec b, float hw, Col col) {
    Shape(std::min(a.x, b.x) - hw - 1, std::min(a.y, b.y) - hw - 1, std::max(a.x, b.x) + hw + 1,
          std::max(a.y, b.y) + hw + 1, [&](Vec p) { return SdSegment(p, a, b, hw); },
          [&](Vec) { return col; });
}

// Starting at ±1e9 lets the first vertex set the box. An empty list leaves an inverted box, in
// which Shape and PixelShape visit no pixel.
static void Bounds(const std::vector<Vec>& poly, float& x0, float& y0, float& x1, float& y1) {
    x0 = y0 = 1e9f;
    x1 = y1 = -1e9f;
    for (Vec v : poly) {
        x0 = std::min(x0, v.x);
        y0 = std::min(y0, v.y);
        x1 = std::max(x1, v.x);
        y1 = std::max(y1, v.y);
    }
}

void Canvas::Polygon(const std::vector<Vec>& poly, Col col) {
    float x0, y0, x1, y1;
    Bounds(poly, x0, y0, x1, y1);
    Shape(x0 - 1, y0 - 1, x1 + 1, y1 + 1, [&](Vec p) { return SdPolygon(p, poly); },
          [&](Vec) { return col; });
}

// Blends every pixel at full coverage; a w or h of zero or less draws nothing.
void Canvas::PxRect(int x, int y, int w, int h, Col c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) Blend(i, j, c);
}

void Canvas::PxCircle(Vec c, float r, Col col) {
    PixelShape(c.x - r - 1, c.y - r - 1, c.x + r + 1, c.y + r + 1,
               [&](Vec p) { return SdCircle(p, c, r); }, col);
}

void Canvas::PxLine(Vec a, Vec b, float hw, Col col) {
    PixelShape(std::min(a.x, b.x) - hw - 1, std::min(a.y, b.y) - hw - 1,
               std::max(a.x, b.x) + hw + 1, std::max(a.y, b.y) + hw + 1,
               [&](Vec p) { return SdSegment(p, a, b, hw); }, col);
}

void Canvas::PxPolygon(const std::vector<Vec>& poly, Col col) {
    float x0, y0, x1, y1;
    Bounds(poly, x0, y0, x1, y1);
    PixelShape(x0 - 1, y0 - 1, x1 + 1, y1 + 1, [&](Vec p) { return SdPolygon(p, poly); }, col);
}

// Pixels are marked first and painted afterwards, so rim pixels written by this call never count
// as solid for later ones. solid() treats alpha above 0.5 as opaque and ignores neighbours outside
// the box.
void Canvas::Outline(int x0, int y0, int w, int h, Col c, bool diagonal) {
    std::vector<uint8_t> mark(size_t(w) * h, 0);
    auto solid = [&](int x, int y) {
        return x >= x0 && y >= y0 && x < x0 + w && y < y0 + h && AlphaAt(x, y) > 0.5f;
    };
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            if (AlphaAt(x, y) > 0.5f) continue;
            bool near = solid(x - 1, y) || solid(x + 1, y) || solid(x, y - 1) || solid(x, y + 1);
            if (diagonal)
                near = near || solid(x - 1, y - 1) || solid(x + 1, y - 1) || solid(x - 1, y + 1) ||
                       solid(x + 1, y + 1);
            if (near) mark[size_t(y - y0) * w + (x - x0)] = 1;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (mark[size_t(y) * w + x]) Set(x0 + x, y0 + y, c);
}

// The alpha is sampled shifted by the offset truncated to whole pixels. Each pass averages a
// window of 2r + 1 pixels horizontally and then vertically, clamping at the box edges; radius 6
// gives r = 3, a 7-tap window. The result is added with weight 1 - dst alpha, so it lands beneath
// what is already drawn.
void Canvas::Glow(int x0, int y0, int w, int h, Col c, float radius, Vec offset) {
    // Box-blur the alpha twice (close to a Gaussian), then composite beneath the existing pixels.
    std::vector<float> a(size_t(w) * h), t(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            a[size_t(y) * w + x] = AlphaAt(x0 + x - int(offset.x), y0 + y - int(offset.y));
    int r = std::max(1, int(radius / 2));
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float s = 0;
                for (int k = -r; k <= r; ++k) s += a[size_t(y) * w + std::clamp(x + k, 0, w - 1)];
                t[size_t(y) * w + x] = s / (2 * r + 1);
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float s = 0;
                for (int k = -r; k <= r; ++k) s += t[size_t(std::clamp(y + k, 0, h - 1)) * w + x];
                a[size_t(y) * w + x] = s / (2 * r + 1);
            }
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float ga = std::min(1.0f, a[size_t(y) * w + x]) * c.a;
            if (ga <= 0) continue;
            float* p = &px_[(size_t(y0 + y) * w_ + (x0 + x)) * 4];
            float k = 1.0f - p[3];  // beneath: only where the picture is not yet opaque
            p[0] += c.r * ga * k;
            p[1] += c.g * ga * k;
            p[2] += c.b * ga * k;
            p[3] += ga * k;
        }
}

// The source is read as straight colour through Get, then Blend scales its alpha by the alpha
// argument and clips to this canvas.
void Canvas::Draw(const Canvas& src, int x, int y, float alpha) {
    for (int j = 0; j < src.h_; ++j)
        for (int i = 0; i < src.w_; ++i) {
            Col c = src.Get(i, j);
            if (c.a > 0) Blend(x + i, y + j, c, alpha);
        }
}

// Each destination column x takes all four channels from column w_ - 1 - x.
Canvas Canvas::Mirrored() const {
    Canvas m(w_, h_);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x)
            for (int k = 0; k < 4; ++k)
                m.px_[(size_t(y) * w_ + x) * 4 + k] = px_[(size_t(y) * w_ + (w_ - 1 - x)) * 4 + k];
    return m;
}

// Each target pixel averages the source rectangle [ax, bx) x [ay, by), which is at least one pixel
// wide. Shrinking 128 to 64 gives sx = 2, so x = 3 covers source columns 6 and 7. Enlarging 64 to
// 128 gives sx = 0.5, so x = 3 takes column 1 alone. The averaged values are premultiplied, so
// transparent pixels add no colour.
Canvas Canvas::Resized(int w, int h) const {
    Canvas r(w, h);
    float sx = float(w_) / w, sy = float(h_) / h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Average the source pixels the target pixel covers (box filter), good for shrinking.
            int ax = int(x * sx), bx = std::max(ax + 1, int((x + 1) * sx));
            int ay = int(y * sy), by = std::max(ay + 1, int((y + 1) * sy));
            float s[4] = {0, 0, 0, 0};
            for (int j = ay; j < by; ++j)
                for (int i = ax; i < bx; ++i)
                    for (int k = 0; k < 4; ++k)
                        s[k] += px_[(size_t(std::min(j, h_ - 1)) * w_ + std::min(i, w_ - 1)) * 4 + k];
            float n = float((bx - ax) * (by - ay));
            for (int k = 0; k < 4; ++k) r.px_[(size_t(y) * w + x) * 4 + k] = s[k] / n;
        }
    return r;
}

// Parts of the rectangle outside this canvas stay transparent.
Canvas Canvas::Crop(int x, int y, int w, int h) const {
    Canvas c(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (x + i >= 0 && y + j >= 0 && x + i < w_ && y + j < h_)
                for (int k = 0; k < 4; ++k)
                    c.px_[(size_t(j) * w + i) * 4 + k] = px_[(size_t(y + j) * w_ + (x + i)) * 4 + k];
    return c;
}

// Colour is un-premultiplied and rounded. Alpha below half an 8-bit step is written as four zeros,
// which avoids dividing by a tiny alpha. Example: alpha 0.5 with stored red 0.25 gives red 0.5,
// written as 128, and alpha 128.
std::vector<uint8_t> Canvas::Rgba8() const {
    std::vector<uint8_t> out(size_t(w_) * h_ * 4);
    for (size_t i = 0; i < size_t(w_) * h_; ++i) {
        const float* p = &px_[i * 4];
        float a = std::clamp(p[3], 0.0f, 1.0f);
        uint8_t* o = &out[i * 4];
        if (a <= 0.5f / 255) {
            o[0] = o[1] = o[2] = o[3] = 0;
            continue;
        }
        for (int k = 0; k < 3; ++k)
            o[k] = uint8_t(std::lround(std::clamp(p[k] / a, 0.0f, 1.0f) * 255.0f));
        o[3] = uint8_t(std::lround(a * 255.0f));
    }
    return out;
}

}  // namespace assetgen
