// Pictograms and badges.
#include "Symbols.h"

#include <cmath>

namespace assetgen {

namespace {
constexpr float kPi = 3.14159265f;
// Maps symbol coordinates to canvas coordinates: centre plus offset times scale.
Vec P(Vec c, float s, float x, float y) { return {c.x + x * s, c.y + y * s}; }
}  // namespace

void DrawSymbol(Canvas& k, Symbol s, Vec c, float size, Col col) {
    // With size 40, u is 20, so the point (0.5, -0.5) lands 10 px right of and 10 px above the
    // centre.
    float u = size / 2;  // symbol coordinates run from -1 to 1
    // Stroke widths are also given in symbol units, so a width of 0.14 at u = 20 draws 2.8 px.
    auto line = [&](float x0, float y0, float x1, float y1, float w) {
        k.Line(P(c, u, x0, y0), P(c, u, x1, y1), w * u, col);
    };
    auto poly = [&](std::initializer_list<Vec> pts) {
        std::vector<Vec> v;
        for (Vec p : pts) v.push_back(P(c, u, p.x, p.y));
        k.Polygon(v, col);
    };
    switch (s) {
        // The shaft starts at -0.2, inside the arrowhead whose base is at -0.1, so the two overlap
        // with no gap.
        case Symbol::ArrowLeft: line(-0.2f, 0, 0.8f, 0, 0.14f); poly({{-0.85f, 0}, {-0.1f, -0.6f}, {-0.1f, 0.6f}}); break;
        case Symbol::ArrowRight: line(0.2f, 0, -0.8f, 0, 0.14f); poly({{0.85f, 0}, {0.1f, -0.6f}, {0.1f, 0.6f}}); break;
        case Symbol::ArrowUp: line(0, -0.2f, 0, 0.8f, 0.14f); poly({{0, -0.85f}, {-0.6f, -0.1f}, {0.6f, -0.1f}}); break;
        case Symbol::ArrowDown: line(0, 0.2f, 0, -0.8f, 0.14f); poly({{0, 0.85f}, {-0.6f, 0.1f}, {0.6f, 0.1f}}); break;
        case Symbol::Plus: line(-0.7f, 0, 0.7f, 0, 0.16f); line(0, -0.7f, 0, 0.7f, 0.16f); break;
        case Symbol::Minus: line(-0.7f, 0, 0.7f, 0, 0.16f); break;
        case Symbol::Cross: line(-0.6f, -0.6f, 0.6f, 0.6f, 0.17f); line(-0.6f, 0.6f, 0.6f, -0.6f, 0.17f); break;
        case Symbol::Check: line(-0.65f, 0.05f, -0.2f, 0.5f, 0.16f); line(-0.2f, 0.5f, 0.7f, -0.5f, 0.16f); break;
        case Symbol::Play: poly({{-0.45f, -0.75f}, {0.8f, 0}, {-0.45f, 0.75f}}); break;
        case Symbol::Pause:
            k.Box(P(c, u, -0.35f, 0), {0.17f * u, 0.7f * u}, 0.06f * u, col);
            k.Box(P(c, u, 0.35f, 0), {0.17f * u, 0.7f * u}, 0.06f * u, col);
            break;
        case Symbol::Home:
            poly({{0, -0.85f}, {0.85f, -0.05f}, {-0.85f, -0.05f}});
            k.Box(P(c, u, 0, 0.35f), {0.55f * u, 0.45f * u}, 0, col);
            break;
        case Symbol::Star: k.Polygon(StarPoints(c, 0.9f * u, 0.4f * u, 5, 0), col); break;
        case Symbol::Speaker:
            k.Box(P(c, u, -0.6f, 0), {0.2f * u, 0.25f * u}, 0, col);
            poly({{-0.6f, -0.25f}, {-0.1f, -0.7f}, {-0.1f, 0.7f}, {-0.6f, 0.25f}});
            for (int i = 0; i < 2; ++i) {
                float r = (0.35f + 0.3f * i) * u;
                Vec m = P(c, u, -0.05f, 0);
                // Each wave is a ring cut to a wedge: the angular term is positive more than 0.8
                // rad away from the +x axis, and multiplying it by r turns radians into pixels so
                // the max gives a distance-like edge. The bounds are padded by 4 px for the soft
                // edge.
                k.Shape(m.x - r - 4, m.y - r - 4, m.x + r + 4, m.y + r + 4,
                        [&](Vec q) {
                            float ring = SdRing(q, m, r, 0.08f * u);
                            float ang = std::atan2(q.y - m.y, q.x - m.x);
                            return std::max(ring, (std::fabs(ang) - 0.8f) * r);
                        },
                        [&](Vec) { return col; });
            }
            break;
        case Symbol::Note:
            k.Circle(P(c, u, -0.45f, 0.55f), 0.25f * u, col);
            k.Circle(P(c, u, 0.45f, 0.4f), 0.25f * u, col);
            line(-0.22f, 0.55f, -0.22f, -0.6f, 0.08f);
            line(0.68f, 0.4f, 0.68f, -0.75f, 0.08f);
            poly({{-0.3f, -0.6f}, {0.76f, -0.85f}, {0.76f, -0.55f}, {-0.3f, -0.3f}});
            break;
        case Symbol::Fullscreen:
            // The two sign loops mirror one corner bracket, with a diagonal tick, into all four
            // corners.
            for (int sx = -1; sx <= 1; sx += 2)
                for (int sy = -1; sy <= 1; sy += 2) {
                    line(0.8f * sx, 0.8f * sy, 0.3f * sx, 0.8f * sy, 0.11f);
                    line(0.8f * sx, 0.8f * sy, 0.8f * sx, 0.3f * sy, 0.11f);
                    line(0.75f * sx, 0.75f * sy, 0.35f * sx, 0.35f * sy, 0.07f);
                }
            break;
        case Symbol::Gauge: {
            Vec m = P(c, u, 0, 0.3f);
            float r = 0.8f * u;
            // Taking the max with q.y - m.y removes everything below the centre line, leaving the
            // upper half-ring, and the bounds stop 4 px below m.y.
            k.Shape(m.x - r - 4, m.y - r - 4, m.x + r + 4, m.y + 4,
                    [&](Vec q) { return std::max(SdRing(q, m, r, 0.1f * u), q.y - m.y); },
                    [&](Vec) { return col; });
            for (int i = 0; i <= 4; ++i) {
                // Five ticks at angles from pi to 2pi, where the sine is at most zero, so they lie
                // on the same half as the arc.
                float a = kPi * (1 + i / 4.0f);
                Vec d{std::cos(a), std::sin(a)};
                k.Line({m.x + d.x * r * 0.55f, m.y + d.y * r * 0.55f}, {m.x + d.x * r * 0.75f, m.y + d.y * r * 0.75f},
                       0.05f * u, col);
            }
            k.Line(m, P(c, u, 0.45f, -0.3f), 0.08f * u, col);
            k.Circle(m, 0.14f * u, col);
            break;
        }
        case Symbol::Menu:
            for (int i = -1; i <= 1; ++i) line(-0.7f, 0.55f * i, 0.7f, 0.55f * i, 0.13f);
            break;
        case Symbol::Heart:
            k.Shape(c.x - u * 1.1f, c.y - u * 1.1f, c.x + u * 1.1f, c.y + u * 1.1f,
                    [&](Vec q) {
                        float a = SdCircle(q, P(c, u, -0.42f, -0.3f), 0.48f * u);
                        float b = SdCircle(q, P(c, u, 0.42f, -0.3f), 0.48f * u);
                        float t = SdPolygon(q, {P(c, u, -0.86f, -0.15f), P(c, u, 0.86f, -0.15f), P(c, u, 0, 0.88f)});
                        // The min of the two lobes and the triangle forms their union as one
                        // shape, so they are filled in a single pass.
                        return std::min({a, b, t});
                    },
                    [&](Vec) { return col; });
            break;
        case Symbol::Trophy:
            poly({{-0.6f, -0.75f}, {0.6f, -0.75f}, {0.45f, -0.1f}, {0.12f, 0.15f}, {-0.12f, 0.15f}, {-0.45f, -0.1f}});
            k.Ring(P(c, u, -0.6f, -0.4f), 0.25f * u, 0.06f * u, col);
            k.Ring(P(c, u, 0.6f, -0.4f), 0.25f * u, 0.06f * u, col);
            line(0, 0.1f, 0, 0.5f, 0.1f);
            k.Box(P(c, u, 0, 0.65f), {0.4f * u, 0.12f * u}, 0.04f * u, col);
            break;
    }
}

void DrawSymbolShadowed(Canvas& k, Symbol s, Vec c, float size, Col col) {
    Canvas shadow(k.Width(), k.Height());
    // The shadow is offset 3% of the size right and 5% down, drawn on its own blank canvas of the
    // same size, then composited before the symbol so it sits beneath.
    DrawSymbol(shadow, s, {c.x + size * 0.03f, c.y + size * 0.05f}, size, Hex(0x000000, 0.55f));
    k.Draw(shadow, 0, 0);
    DrawSymbol(k, s, c, size, col);
}

void DrawBadge(Canvas& k, Vec c, float r, Col top, Col bottom) {
    k.Circle({c.x, c.y + r * 0.05f}, r, Hex(0x000000, 0.35f));
    k.Circle(c, r, Hex(0x141022));
    // The rim is at least 2.5 px or 7% of r, whichever is larger: r = 20 gives in = 17.5, and r =
    // 100 gives in = 93.
    float in = r - std::max(2.5f, r * 0.07f);
    k.Shape(c.x - in - 1, c.y - in - 1, c.x + in + 1, c.y + in + 1, [&](Vec q) { return SdCircle(q, c, in); },
            [&](Vec q) { return Mix(top, bottom, std::clamp((q.y - (c.y - in)) / (2 * in), 0.0f, 1.0f)); });
    // Gloss: a pale ellipse over the upper half.
    k.Shape(c.x - in, c.y - in, c.x + in, c.y,
            [&](Vec q) {
                // An ellipse centred 0.45 * in above the centre, with semi-axes 0.78 * in and 0.42
                // * in. The scaled radial distance minus 1 is roughly converted to pixels by the
                // 0.4 * in factor, and the bounds end at c.y, cutting the gloss at the centre
                // line.
                float dx = (q.x - c.x) / (in * 0.78f), dy = (q.y - (c.y - in * 0.45f)) / (in * 0.42f);
                return (std::sqrt(dx * dx + dy * dy) - 1) * in * 0.4f;
            },
            [&](Vec q) { return Hex(0xffffff, 0.28f * (1 - (q.y - (c.y - in)) / in)); });
}

void DrawGear(Canvas& k, Vec c, float outer, float inner, float hole, int teeth, Col col) {
    k.Shape(c.x - outer - 2, c.y - outer - 2, c.x + outer + 2, c.y + outer + 2,
            [&](Vec q) {
                float dx = q.x - c.x, dy = q.y - c.y, r = std::sqrt(dx * dx + dy * dy);
                // Here a is the angle measured in tooth periods, so each whole number step is one
                // tooth plus one gap.
                float a = std::atan2(dy, dx) * teeth / (2 * kPi);
                float f = a - std::floor(a);  // 0..1 within one tooth period
                // This is negative within 0.22 of a period's middle, which makes each tooth 44% of
                // the period. Scaling by the arc length of one period turns it into pixels: with 8
                // teeth, a tooth spans about 20 degrees and a gap about 25.
                float side = (std::fabs(f - 0.5f) - 0.22f) * 2 * kPi * r / teeth;
                // A point is solid if it lies inside the inner radius, or inside the outer radius
                // and within a tooth.
                float body = std::min(r - inner, std::max(r - outer, side));
                // Taking the max with hole - r cuts out the centre hole of radius hole.
                return std::max(body, hole - r);
            },
            [&](Vec) { return col; });
}

}  // namespace assetgen
