// The particle sheets (16 frames of 32 x 32 each). Particles are drawn tinted, so the art is white
// and light grey: filled shapes, outlined shapes, smoke puffs, dot clusters and stars.
#include <cmath>

#include "Assets.h"
#include "Symbols.h"

namespace assetgen {

namespace {

constexpr float kPi = 3.14159265f;
const Vec kMid{16, 16};

// The shape of frame i as a distance function (the same sixteen shapes filled and outlined).
float ShapeDistance(int i, Vec q) {
    // The index wraps modulo 16. The result is negative inside the shape, which is why max with a
    // negated circle cuts a hole.
    switch (i % 16) {
        case 0: return SdCircle(q, kMid, 11);
        case 1: return SdBox(q, kMid, {10, 10}, 1);
        case 2: return SdPolygon(q, RegularPolygon(kMid, 13, 3, 0));
        case 3: return SdPolygon(q, RegularPolygon(kMid, 13, 4, 0));
        case 4: return SdPolygon(q, StarPoints(kMid, 14, 6, 5, 0));
        case 5: return SdPolygon(q, RegularPolygon(kMid, 12, 6, 0));
        case 6: return std::min(SdBox(q, kMid, {12, 4}, 1), SdBox(q, kMid, {4, 12}, 1));
        case 7: return SdPolygon(q, RegularPolygon(kMid, 12, 5, 0));
        case 8: return SdPolygon(q, StarPoints(kMid, 14, 4, 4, 0));
        case 9: return std::max(SdCircle(q, kMid, 12), -SdCircle(q, {21, 12}, 10));  // crescent
        case 10: return SdBox(q, kMid, {11, 11}, 5);
        case 11: return SdPolygon(q, RegularPolygon(kMid, 12, 8, 22.5f));
        case 12: return SdPolygon(q, StarPoints(kMid, 14, 7, 6, 0));
        case 13: return std::min(SdCircle(q, {16, 19}, 8), SdPolygon(q, {{16, 3}, {23, 16}, {9, 16}}));  // drop
        case 14: return SdBox(q, kMid, {12, 6}, 6);  // pill
        default: return std::min(SdSegment(q, {7, 7}, {25, 25}, 3.5f), SdSegment(q, {25, 7}, {7, 25}, 3.5f));
    }
}

Canvas Filled(int i) {
    Canvas c(32, 32);
    c.Shape(0, 0, 32, 32, [&](Vec q) { return ShapeDistance(i, q); },
            [&](Vec q) { return Mix(Hex(0xffffff), Hex(0xc8c8d0), std::clamp((q.y - 4) / 24, 0.0f, 1.0f)); });
    return c;
}

Canvas Outlined(int i) {
    Canvas c(32, 32);
    // |d + 1.5| - 1.6 is negative for d from -3.1 to 0.1. That gives a band about 3.2 px wide
    // lying just inside the shape's edge.
    c.Shape(0, 0, 32, 32, [&](Vec q) { return std::fabs(ShapeDistance(i, q) + 1.5f) - 1.6f; },
            [&](Vec) { return Hex(0xffffff); });
    return c;
}

Canvas Smoke(int i) {
    Canvas c(32, 32);
    // The seed 100 + i makes each frame different, yet each frame is identical on every run. There
    // are 4 to 7 blobs, centred within 6 px of the middle, with radii 5 to 9.
    Rng rng(100 + i);
    int blobs = 4 + i % 4;
    std::vector<Vec> centres;
    std::vector<float> radii;
    for (int k = 0; k < blobs; ++k) {
        float a = rng.Range(0, 2 * kPi), d = rng.Range(0, 6);
        centres.push_back({16 + std::cos(a) * d, 16 + std::sin(a) * d});
        radii.push_back(rng.Range(5, 9));
    }
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            float sum = 0, shade = 0;
            for (int k = 0; k < blobs; ++k) {
                float dx = x + 0.5f - centres[k].x, dy = y + 0.5f - centres[k].y;
                float v = std::exp(-(dx * dx + dy * dy) / (radii[k] * radii[k] * 0.5f));
                sum += v;
                shade += v * (dy < 0 ? 1.0f : 0.8f);
            }
            // Overlapping Gaussian blobs add up to the coverage; alpha is capped at 0.85.
            float a = std::min(1.0f, sum) * 0.85f;
            // Fade to nothing at the frame edge, so no square edge shows.
            float ex = std::min({x + 0.5f, 31.5f - x, y + 0.5f, 31.5f - y});
            // For example, an edge pixel has ex = 0.5 and keeps 0.125 of its alpha; full alpha
            // starts 4 px in.
            a *= std::clamp(ex / 4, 0.0f, 1.0f);
            // shade / sum lies between 0.8 and 1, so l runs from 0.97 to 1, with parts above the
            // blob centres slightly lighter.
            float l = sum > 0 ? 0.85f + 0.15f * shade / sum : 1;
            c.Set(x, y, Col{l, l, l, a});
        }
    return c;
}

Canvas Cluster(int i) {
    Canvas c(32, 32);
    // The seed is 200 + i, giving 3 to 7 dots. The first dot sits at the centre with radius 4.5;
    // the others lie 5 to 11 px out with radii 1.8 to 3.5.
    Rng rng(200 + i);
    int dots = 3 + i % 5;
    for (int k = 0; k < dots; ++k) {
        float a = rng.Range(0, 2 * kPi), d = k == 0 ? 0 : rng.Range(5, 11);
        float r = k == 0 ? 4.5f : rng.Range(1.8f, 3.5f);
        c.Circle({16 + std::cos(a) * d, 16 + std::sin(a) * d}, r, Hex(0xffffff));
    }
    return c;
}

Canvas StarFrame(int i) {
    Canvas c(32, 32);
    const int points[4] = {5, 4, 6, 8};
    // i % 4 picks the point count (5, 4, 6, 8). Each row of four shrinks the outer radius (15,
    // 13.5, 12, 10.5) and adds 9 to the rotation. Four-point stars get a thinner inner radius.
    int p = points[i % 4];
    float outer = 15 - (i / 4) * 1.5f, inner = p == 4 ? outer * 0.3f : outer * 0.45f;
    float rot = (i / 4) * 9.0f;
    c.Circle(kMid, outer * 0.7f, Hex(0xffffff, 0.18f));
    c.Shape(0, 0, 32, 32, [&](Vec q) { return SdPolygon(q, StarPoints(kMid, outer, inner, p, rot)); },
            [&](Vec q) {
                // The colour fades from white at the centre to light grey at the outer radius,
                // over a faint glow disc drawn first.
                float d = std::sqrt((q.x - 16) * (q.x - 16) + (q.y - 16) * (q.y - 16)) / outer;
                return Mix(Hex(0xffffff), Hex(0xd8d8e0), d);
            });
    return c;
}

}  // namespace

// kind must be 0..4; it picks both the file name and the painter for all 16 frames.
Sheet MakeParticleSheet(int kind) {
    const char* names[5] = {"common/part-shapefull.png", "common/parts_shape.png", "common/parts_smoke.png",
                            "common/parts_cluster.png", "common/parts_stars.png"};
    Sheet s(names[kind], 32, 32, 16, 4);
    for (int i = 0; i < 16; ++i) {
        switch (kind) {
            case 0: s.Put(i, Filled(i)); break;
            case 1: s.Put(i, Outlined(i)); break;
            case 2: s.Put(i, Smoke(i)); break;
            case 3: s.Put(i, Cluster(i)); break;
            default: s.Put(i, StarFrame(i)); break;
        }
    }
    return s;
}

}  // namespace assetgen
