// Glyph rasterising with stb_truetype.
#include "TrueType.h"

#include <stb_truetype.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace assetgen {

// stbtt_fontinfo refers into the byte buffer, so the two are kept together and the bytes live as
// long as the font.
struct TrueType::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

// Reads the whole file and uses the first font at index 0. An unreadable file or unparseable data
// throws.
TrueType::TrueType(const std::string& path) : impl_(std::make_unique<Impl>()) {
    std::ifstream in(path, std::ios::binary);
    impl_->data.assign(std::istreambuf_iterator<char>(in), {});
    if (impl_->data.empty() ||
        !stbtt_InitFont(&impl_->info, impl_->data.data(), stbtt_GetFontOffsetForIndex(impl_->data.data(), 0)))
        throw std::runtime_error("cannot read font " + path);
}

TrueType::~TrueType() = default;

float TrueType::ScaleForEm(float px) const { return stbtt_ScaleForMappingEmToPixels(&impl_->info, px); }

Mask TrueType::Glyph(int codepoint, float scale, float squeezeX) const {
    // Rasterise at 4x and box-filter down: smoother edges than stb's own coverage at small sizes.
    const int ss = 4;
    // squeezeX narrows only the horizontal scale; both axes are multiplied by the 4x
    // supersampling.
    float sx = scale * squeezeX * ss, sy = scale * ss;
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBox(&impl_->info, codepoint, sx, sy, &x0, &y0, &x1, &y1);
    Mask m;
    // Glyphs with an empty box, such as a space, return a 0x0 mask.
    if (x1 <= x0 || y1 <= y0) return m;
    // Align the big bitmap to whole small pixels.
    int ax0 = int(std::floor(x0 / float(ss))) * ss, ay0 = int(std::floor(y0 / float(ss))) * ss;
    int ax1 = int(std::ceil(x1 / float(ss))) * ss, ay1 = int(std::ceil(y1 / float(ss))) * ss;
    int bw = ax1 - ax0, bh = ay1 - ay0;
    std::vector<unsigned char> big(size_t(bw) * bh, 0);
    // The glyph is drawn at its offset inside the padded buffer, using bw as the row stride.
    stbtt_MakeCodepointBitmap(&impl_->info, big.data() + size_t(y0 - ay0) * bw + (x0 - ax0), x1 - x0,
                              y1 - y0, bw, sx, sy, codepoint);
    m.w = bw / ss;
    m.h = bh / ss;
    m.x0 = ax0 / ss;
    m.y0 = ay0 / ss;
    m.a.assign(size_t(m.w) * m.h, 0.0f);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            int s = 0;
            for (int j = 0; j < ss; ++j)
                for (int i = 0; i < ss; ++i) s += big[size_t(y * ss + j) * bw + (x * ss + i)];
            // Sixteen samples of 0..255 are summed and divided by 255·16, giving coverage 0..1.
            m.a[size_t(y) * m.w + x] = s / (255.0f * ss * ss);
        }
    return m;
}

Mask TrueType::Word(const std::string& text, float scale) const {
    std::vector<Mask> glyphs;
    std::vector<float> pens;
    float pen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        int adv, lsb;
        stbtt_GetCodepointHMetrics(&impl_->info, text[i], &adv, &lsb);
        glyphs.push_back(Glyph(text[i], scale));
        pens.push_back(pen);
        // Pen positions stay fractional while advancing; kerning is added only between a character
        // and its successor.
        pen += adv * scale;
        if (i + 1 < text.size()) pen += scale * stbtt_GetCodepointKernAdvance(&impl_->info, text[i], text[i + 1]);
    }
    // The bounding box spans only non-empty glyphs, each at its pen position rounded to a whole
    // pixel.
    int minX = 1 << 30, minY = 1 << 30, maxX = -(1 << 30), maxY = -(1 << 30);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        if (glyphs[i].w == 0) continue;
        int gx = int(std::lround(pens[i])) + glyphs[i].x0;
        minX = std::min(minX, gx);
        maxX = std::max(maxX, gx + glyphs[i].w);
        minY = std::min(minY, glyphs[i].y0);
        maxY = std::max(maxY, glyphs[i].y0 + glyphs[i].h);
    }
    Mask m;
    // Text made only of empty glyphs, or empty text, gives an empty mask.
    if (maxX <= minX) return m;
    m.w = maxX - minX;
    m.h = maxY - minY;
    m.x0 = minX;
    m.y0 = minY;
    m.a.assign(size_t(m.w) * m.h, 0.0f);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Mask& g = glyphs[i];
        int gx = int(std::lround(pens[i])) + g.x0 - minX, gy = g.y0 - minY;
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x) {
                float& d = m.a[size_t(gy + y) * m.w + gx + x];
                // Overlapping glyphs add their coverage, capped at 1.
                d = std::min(1.0f, d + g.At(x, y));
            }
    }
    return m;
}

namespace {

// Squared Euclidean distance transform of one row or column (lower envelope of parabolas).
void Edt1d(const std::vector<double>& f, std::vector<double>& d, std::vector<int>& v, std::vector<double>& z) {
    // Builds the lower envelope of the parabolas (x - q)² + f[q]. v holds the parabola origins and
    // z the boundaries between them, so z needs n + 1 entries. meet gives where parabolas q and p
    // cross, and a parabola hidden by q is popped.
    int n = int(f.size());
    int k = 0;
    v[0] = 0;
    z[0] = -1e300;
    z[1] = 1e300;
    auto meet = [&](int q, int p) { return ((f[q] + double(q) * q) - (f[p] + double(p) * p)) / (2.0 * q - 2.0 * p); };
    for (int q = 1; q < n; ++q) {
        double s = meet(q, v[k]);
        while (s <= z[k]) {
            --k;
            s = meet(q, v[k]);
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = 1e300;
    }
    k = 0;
    // Second pass: for each position, walk to the envelope segment that covers it and evaluate
    // that parabola.
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q) ++k;
        d[q] = double(q - v[k]) * (q - v[k]) + f[v[k]];
    }
}

// An empty mask covering m and a border of r pixels around it.
Mask Grown(const Mask& m, int r) {
    // Only the size and offset are set; the caller fills a.
    Mask d;
    d.w = m.w + 2 * r;
    d.h = m.h + 2 * r;
    d.x0 = m.x0 - r;
    d.y0 = m.y0 - r;
    return d;
}

// Large radii: distance to the nearest covered pixel by a separable distance transform.
Mask DilatedFar(const Mask& m, float radius) {
    // The border is one pixel more than the radius so the soft outer edge at radius + 0.5 fits.
    int r = int(std::ceil(radius)) + 1;
    Mask d = Grown(m, r);
    const double inf = 1e12;
    std::vector<double> g(size_t(d.w) * d.h);
    for (int y = 0; y < d.h; ++y)
        for (int x = 0; x < d.w; ++x) g[size_t(y) * d.w + x] = m.At(x - r, y - r) > 0.5f ? 0 : inf;
    int n = std::max(d.w, d.h);
    std::vector<double> f(n), out(n), z(n + 1);
    std::vector<int> v(n);
    // The transform is separable: columns first, then rows over the column results, reusing the
    // buffers at each length.
    for (int x = 0; x < d.w; ++x) {
        f.resize(d.h); out.resize(d.h);
        for (int y = 0; y < d.h; ++y) f[y] = g[size_t(y) * d.w + x];
        Edt1d(f, out, v, z);
        for (int y = 0; y < d.h; ++y) g[size_t(y) * d.w + x] = out[y];
    }
    for (int y = 0; y < d.h; ++y) {
        f.resize(d.w); out.resize(d.w);
        for (int x = 0; x < d.w; ++x) f[x] = g[size_t(y) * d.w + x];
        Edt1d(f, out, v, z);
        for (int x = 0; x < d.w; ++x) g[size_t(y) * d.w + x] = out[x];
    }
    d.a.assign(size_t(d.w) * d.h, 0.0f);
    for (int y = 0; y < d.h; ++y)
        for (int x = 0; x < d.w; ++x) {
            float dist = float(std::sqrt(g[size_t(y) * d.w + x]));
            // Alpha is 1 within radius - 0.5 and falls to 0 at radius + 0.5; for example, radius 4
            // at distance 4 gives 0.5. Taking the max with the source keeps its antialiased edge.
            d.a[size_t(y) * d.w + x] = std::max(m.At(x - r, y - r), std::clamp(radius + 0.5f - dist, 0.0f, 1.0f));
        }
    return d;
}

}  // namespace

Mask Dilated(const Mask& m, float radius) {
    // Radii up to 3 use a brute-force window of (2r + 1)², weighting each neighbour's coverage by
    // its distance falloff.
    if (radius > 3) return DilatedFar(m, radius);
    int r = int(std::ceil(radius)) + 1;
    Mask d = Grown(m, r);
    d.a.assign(size_t(d.w) * d.h, 0.0f);
    for (int y = 0; y < d.h; ++y)
        for (int x = 0; x < d.w; ++x) {
            float best = 0;
            for (int j = -r; j <= r; ++j)
                for (int i = -r; i <= r; ++i) {
                    float a = m.At(x - r + i, y - r + j);
                    // a·fall cannot exceed a, so a neighbour no brighter than the current best
                    // cannot raise it.
                    if (a <= best) continue;
                    float fall = std::clamp(radius + 0.5f - std::sqrt(float(i * i + j * j)), 0.0f, 1.0f);
                    best = std::max(best, a * fall);
                }
            d.a[size_t(y) * d.w + x] = best;
        }
    return d;
}

}  // namespace assetgen
