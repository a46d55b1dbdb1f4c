// Large pictures: the layered mountain backdrop of the menu and the play screen, the title
// "Orvanel" and the framework's loading-screen emblem.
#include <cmath>

#include "Assets.h"

namespace assetgen {

namespace {

constexpr float kPi = 3.14159265f;
// Every layer is 1024 pixels square, and all horizontal repetition uses this width, so each layer
// tiles seamlessly side by side.
constexpr int kSize = 1024;

// Mixes a lattice point and a seed into 32 bits, of which Noise uses only the low 16.
uint32_t Hash(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Value noise that repeats every `period` lattice cells horizontally.
float Noise(float x, float y, int period, uint32_t seed) {
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    float fx = x - ix, fy = y - iy;
    auto v = [&](int i, int j) {
        int wx = ((i % period) + period) % period;
        return (Hash(wx, j, seed) & 0xffff) / 65535.0f;
    };
    // The smoothstep weight 3t² - 2t³ has zero slope at lattice points, so cell borders show no
    // creases.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float a = v(ix, iy) + (v(ix + 1, iy) - v(ix, iy)) * sx;
    float b = v(ix, iy + 1) + (v(ix + 1, iy + 1) - v(ix, iy + 1)) * sx;
    return a + (b - a) * sy;
}

// Fractal noise over a 1024-pixel width, repeating exactly at 1024.
float Fbm(float x, float y, int cells, int octaves, uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // Octave o uses cells << o lattice cells across, so x = 1024 maps to exactly that many
        // cells, which is also its period. With 8 cells, octave 1 gives a scale of 16/1024 and a
        // period of 16.
        float scale = float(cells << o) / kSize;
        // Adding o to the seed gives every octave its own lattice values.
        sum += amp * Noise(x * scale, y * scale, cells << o, seed + o);
        norm += amp;
        amp *= 0.5f;
    }
    // Each octave has half the weight of the one before. Dividing by the summed weights keeps the
    // result between 0 and 1.
    return sum / norm;
}

// A mountain range as overlapping peaks, repeating every 1024 columns.
struct Peak {
    float centre, width, height;
};

// Places one peak in each 1024 / count slice, jittered between 10% and 90% of the slice. With 7
// peaks a slice is about 146 columns, narrower than the 150 to 260 half-widths, so neighbouring
// peaks overlap.
std::vector<Peak> Peaks(int count, float amp, uint32_t seed) {
    Rng rng(seed);
    std::vector<Peak> peaks;
    for (int i = 0; i < count; ++i)
        peaks.push_back({(i + rng.Range(0.1f, 0.9f)) * kSize / count, rng.Range(150, 260), rng.Range(0.45f, 1.0f) * amp});
    return peaks;
}

// Height above the base at column x, and which peak rises highest there.
float PeakHeight(const std::vector<Peak>& peaks, float x, int& which) {
    float best = 0;
    which = -1;
    for (size_t i = 0; i < peaks.size(); ++i) {
        float dx = std::fabs(x - peaks[i].centre);
        // Distance is measured around the seam: x = 10 against a centre at 1000 gives 990, which
        // becomes 34.
        dx = std::min(dx, kSize - dx);
        float t = std::max(0.0f, 1 - dx / peaks[i].width);
        // The falloff (1 - dx / width)^1.35 gives 0.39 of the full height halfway out.
        float h = peaks[i].height * std::pow(t, 1.35f);
        if (h > best) {
            best = h;
            which = int(i);
        }
    }
    return best;
}

void Sky(Canvas& c) {
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Below row 620 the gradient holds at its lower colour. The t² and t terms make it
            // change slowly near the top and faster lower down.
            float t = std::clamp(y / 620.0f, 0.0f, 1.0f);
            Col col = Mix(Hex(0x3f8fe8), Hex(0xd6f1ff), t * t * 0.6f + t * 0.4f);
            // Sun glow and disc.
            float dx = std::fabs(x - 880.0f), dy = y - 380.0f;
            dx = std::min(dx, kSize - dx);  // the glow wraps round like everything else
            float d = std::sqrt(dx * dx + dy * dy);
            // The glow fades over 190 pixels from the sun's centre at (880, 380). The disc at
            // radius 46 gets a one-pixel soft edge from clamp(46 - d).
            col = Mix(col, Hex(0xfff6d0), std::clamp(1 - d / 190, 0.0f, 1.0f) * 0.55f);
            if (d < 46) col = Mix(col, Hex(0xfffbe8), std::clamp(46 - d, 0.0f, 1.0f));
            // Soft clouds in bands.
            float n = Fbm(float(x), y * 2.2f, 8, 5, 11);
            // Two Gaussian bands centred on rows 200 and 420 confine the clouds, and the lower
            // band is weaker.
            float band = std::exp(-std::pow((y - 200.0f) / 90, 2)) + 0.7f * std::exp(-std::pow((y - 420.0f) / 60, 2));
            float cloud = std::clamp((n - 0.52f) * 4, 0.0f, 1.0f) * band;
            col = Mix(col, Hex(0xffffff), std::min(1.0f, cloud) * 0.85f);
            c.Set(x, y, col);
        }
}

// Fills everything below a ridge line: faces towards the sun (right) light, the others shaded,
// snow on the peaks that rise above `snowLine` (a height above the base).
void Range(Canvas& c, float base, float amp, uint32_t seed, Col light, Col dark, float snowLine, float haze) {
    std::vector<Peak> peaks = Peaks(7, amp, seed);
    for (int x = 0; x < kSize; ++x) {
        int which;
        float h = PeakHeight(peaks, float(x), which);
        // Roughness grows with height (0.3 + h / amp), so summits are more jagged than the
        // valleys.
        float rough = 40 * (Fbm(float(x), 0, 32, 5, seed) - 0.5f) * (0.3f + h / amp);
        float top = base - h + rough;
        // A column no peak covers uses peak 0 for its shading, because which is -1 there.
        const Peak& p = peaks[std::max(which, 0)];
        float dx = x - p.centre;
        // Folding dx into -512 .. 512 keeps the sunny side consistent across the seam.
        if (dx > kSize / 2) dx -= kSize;
        if (dx < -kSize / 2) dx += kSize;
        float summit = base - p.height;
        for (int y = std::max(0, int(top)); y < kSize; ++y) {
            // Faces right of the peak's centre are lit. The boundary leans by 0.3 per row below
            // the summit and wobbles with noise.
            bool sunny = dx + 50 * (Fbm(float(x), y * 0.8f, 16, 3, seed + 3) - 0.5f) + 0.3f * (y - summit) > 0;
            // Partial coverage of the top pixel smooths the edge: with top at 100.3, row 100 is
            // covered 0.7.
            float cover = std::clamp(y + 1 - top, 0.0f, 1.0f);
            float depth = std::clamp((y - top) / 300, 0.0f, 1.0f);
            float n = Fbm(float(x), y * 1.5f, 32, 3, seed + 5);
            // The light face narrows towards the foot of the peak (ridges streak down).
            float streak = Fbm(float(x) * 1.0f, y * 0.15f, 64, 2, seed + 17);
            Col col = sunny ? light : Mix(light, dark, 0.55f + 0.2f * streak);
            col = Mix(col, dark, depth * 0.6f);
            col = Shade(col, 0.94f + 0.12f * n);
            // Snow appears only on peaks above snowLine and reaches 1.2 times the excess below the
            // summit: a 300 peak with snowLine 180 carries about 144 rows of snow, made ragged by
            // the streak and the noise.
            if (p.height > snowLine && y < summit + (p.height - snowLine) * 1.2f + 40 * (streak - 0.5f) + 14 * (n - 0.5f))
                col = Mix(col, sunny ? Hex(0xffffff) : Hex(0xcfdcf0), 0.92f);
            // Haze mixes toward the sky's lower colour, so the far range fades into the horizon.
            col = Mix(col, Hex(0xd6f1ff), haze);
            c.Blend(x, y, col, cover);
        }
    }
}

// The sines run 2 and 5 whole periods across the width and the noise repeats at 1024, so the hills
// tile seamlessly. The seed serves as a phase.
void Hills(Canvas& c, float base, float amp, uint32_t seed, Col top, Col bottom) {
    for (int x = 0; x < kSize; ++x) {
        float t = 2 * kPi * x / kSize;
        float h = base + amp * (std::sin(t * 2 + seed) * 0.6f + std::sin(t * 5 + seed * 2.0f) * 0.3f) +
                  10 * (Fbm(float(x), 0, 8, 3, seed) - 0.5f);
        for (int y = std::max(0, int(h)); y < kSize; ++y) {
            float cover = std::clamp(y + 1 - h, 0.0f, 1.0f);
            Col col = Mix(top, bottom, std::clamp((y - h) / 200, 0.0f, 1.0f));
            col = Shade(col, 0.94f + 0.12f * Fbm(float(x), y * 3.0f, 64, 2, seed + 9));
            c.Blend(x, y, col, cover);
        }
    }
}

// A trunk, then three triangular tiers that rise and narrow, with the middle tier lightened.
void Pine(Canvas& c, float x, float groundY, float h, Col col) {
    c.Box({x, groundY - h * 0.08f}, {h * 0.05f, h * 0.1f}, 0, Shade(col, 0.6f));
    for (int k = 0; k < 3; ++k) {
        float y0 = groundY - h * (0.15f + 0.27f * k), w = h * (0.36f - 0.08f * k);
        c.Polygon({{x - w, y0}, {x + w, y0}, {x, y0 - h * 0.45f}}, k % 2 ? Shade(col, 1.12f) : col);
    }
}

// Layers are drawn far to near, and each one blends over the one before.
Canvas BackLayer() {
    Canvas c(kSize, kSize);
    Sky(c);
    Range(c, 650, 320, 3, Hex(0xc0cdf0), Hex(0x8294c8), 180, 0.35f);
    Range(c, 760, 190, 8, Hex(0x9cc0dc), Hex(0x55789e), 130, 0.1f);
    Hills(c, 800, 26, 4, Hex(0x8fd36e), Hex(0x4f9e4a));
    Hills(c, 900, 18, 9, Hex(0x6cbf55), Hex(0x3c8a3a));
    return c;
}

Canvas MiddleLayer() {
    Canvas c(kSize, kSize);
    Hills(c, 740, 30, 21, Hex(0x5fb84e), Hex(0x2f7a34));
    Rng rng(77);
    for (int i = 0; i < 26; ++i) {
        float x = rng.Range(0, kSize);
        float t = 2 * kPi * x / kSize;
        // Follows the curve of the Hills call above (base 740, amplitude 30, seed 21, phase 42)
        // without its noise. The extra 14 sets the trees' feet below the edge.
        float ground = 740 + 30 * (std::sin(t * 2 + 21) * 0.6f + std::sin(t * 5 + 42.0f) * 0.3f) + 14;
        Pine(c, x, ground, rng.Range(60, 110), rng.Unit() < 0.5f ? Hex(0x2e7d3a) : Hex(0x27693a));
    }
    return c;
}

Canvas FrontLayer() {
    Canvas c(kSize, kSize);
    for (int x = 0; x < kSize; ++x) {
        float t = 2 * kPi * x / kSize;
        float h = 810 + 24 * std::sin(t * 3 + 1) + 12 * std::sin(t * 7);
        // Row h is the edge of the ground, and each column below it blends from the lighter green
        // at the edge to the darker one 160 rows down.
        for (int y = int(h); y < kSize; ++y) {
            Col col = Mix(Hex(0x4cae3c), Hex(0x2a6e2a), std::clamp((y - h) / 160, 0.0f, 1.0f));
            c.Blend(x, y, col, std::clamp(y + 1 - h, 0.0f, 1.0f));
        }
        // A tuft every fifth column, and sin(x * 0.37) varies its length between 2 and 18 pixels.
        if (x % 5 == 0) {  // grass tufts along the edge
            float len = 10 + 8 * std::sin(x * 0.37f);
            c.Line({float(x), h + 4}, {x + 3.0f, h - len}, 1.6f, Hex(0x5cc048));
        }
    }
    Rng rng(31);
    const Col petals[4] = {Hex(0xffffff), Hex(0xffe040), Hex(0xff7ab0), Hex(0xb08aff)};
    for (int i = 0; i < 70; ++i) {
        float x = rng.Range(0, kSize), t = 2 * kPi * x / kSize;
        // The same edge curve as the ground, so each flower sits 14 to 190 pixels inside the
        // grass.
        float y = 810 + 24 * std::sin(t * 3 + 1) + 12 * std::sin(t * 7) + rng.Range(14, 190);
        Col p = petals[rng.Int(0, 3)];
        // Five petals spaced 72° apart, 4 pixels from the flower's centre.
        for (int k = 0; k < 5; ++k) {
            float a = 2 * kPi * k / 5;
            c.Circle({x + std::cos(a) * 4, y + std::sin(a) * 4}, 3, p);
        }
        c.Circle({x, y}, 2.5f, Hex(0xffb020));
    }
    // Two boulders: an irregular outline with a lit facet and a shaded foot.
    for (Vec r : {Vec{150, 850}, Vec{880, 870}}) {
        std::vector<Vec> rock = {{r.x - 70, r.y + 30}, {r.x - 62, r.y - 10}, {r.x - 30, r.y - 38}, {r.x + 10, r.y - 44},
                                 {r.x + 48, r.y - 26}, {r.x + 70, r.y + 4}, {r.x + 64, r.y + 30}};
        c.Polygon(rock, Hex(0x4a4458));
        std::vector<Vec> body;
        // The body is shrunk about the boulder's centre, so the darker outline polygon shows as a
        // rim around it.
        for (Vec v : rock) body.push_back({r.x + (v.x - r.x) * 0.94f, r.y + (v.y - r.y) * 0.92f});
        c.Shape(r.x - 80, r.y - 60, r.x + 80, r.y + 40, [&](Vec q) { return SdPolygon(q, body); },
                [&](Vec q) { return Mix(Hex(0xc4bcd4), Hex(0x7a7290), (q.y - r.y + 40) / 70); });
        c.Polygon({{r.x - 28, r.y - 32}, {r.x + 8, r.y - 38}, {r.x + 20, r.y - 12}, {r.x - 20, r.y - 6}}, Hex(0xe0d8ee, 0.8f));
        c.Box({r.x, r.y + 30}, {70, 5}, 5, Hex(0x1e3a1e, 0.35f));
    }
    return c;
}

Canvas CloudLayer() {
    Canvas c(kSize, kSize);
    // Clouds are drawn only in the top 600 rows, and only pixels with some cover are set.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < kSize; ++x) {
            float n = Fbm(float(x), y * 2.5f, 8, 5, 41);
            // The Gaussian band centred on row 250 keeps clouds near the middle of that strip.
            float band = std::exp(-std::pow((y - 250.0f) / 140, 2));
            float a = std::clamp((n - 0.55f) * 5, 0.0f, 1.0f) * band;
            if (a > 0) c.Set(x, y, Col{1, 1, 1, a * 0.9f});
        }
    return c;
}

}  // namespace

// The frame order is not the depth order: the front layer is frame 1 and the middle layer frame 2.
Sheet MakeMenuBackdrop() {
    Sheet s("514/menu.png", kSize, kSize, 4, 2);
    s.Put(0, BackLayer());
    s.Put(1, FrontLayer());
    s.Put(2, MiddleLayer());
    s.Put(3, CloudLayer());
    return s;
}

Sheet MakeTitle(const TrueType& serif) {
    Sheet s("514/logob.png", 1024, 512, 1, 1);
    Canvas& c = s.Pixels();
    float scale = serif.ScaleForEm(100);
    Mask probe = serif.Word("Orvanel", scale);
    // The word is measured once at a nominal size and rescaled so that it spans 860 pixels.
    scale *= 860.0f / probe.w;
    Mask word = serif.Word("Orvanel", scale);
    // These offsets centre the word's box on (512, 215).
    float ox = 512 - (word.x0 + word.w * 0.5f);
    float base = 215 - (word.y0 + word.h * 0.5f);
    // A sword lying beneath the word.
    const float sy = 420;
    // The blade tapers to its point at x = 975 and is lit at the top, shading to grey at the
    // bottom.
    c.Shape(150, sy - 14, 990, sy + 14, [&](Vec q) { return SdPolygon(q, {{170, sy - 11}, {940, sy - 2}, {975, sy}, {940, sy + 2}, {170, sy + 11}}); },
            [&](Vec q) { return Mix(Hex(0xffffff), Hex(0x8a98ac), std::clamp((q.y - sy + 11) / 22, 0.0f, 1.0f)); });
    c.Box({420, sy}, {250, 1.5f}, 1, Hex(0x6a7890));
    c.Box({158, sy}, {12, 44}, 6, Hex(0xf2c12e));
    c.Box({110, sy}, {40, 9}, 4, Hex(0x7a4322));
    for (int k = 0; k < 4; ++k) c.Box({84.0f + 16 * k, sy}, {2, 9}, 1, Hex(0x552e16));
    c.Circle({62, sy}, 15, Hex(0xf2c12e));
    c.Circle({58, sy - 4}, 5, Hex(0xfff6c0));
    // The outline and shadow apply to the sword only. The text is drawn on a canvas of its own and
    // gets its own shadow.
    c.Outline(0, 0, 1024, 512, Hex(0x2a1608));
    c.Glow(0, 0, 1024, 512, Hex(0x000000, 0.45f), 10, {6, 8});
    // Drawn from the outermost mask inward, the dark 14-pixel rim and the light 5-pixel band each
    // show as an outline around the letters.
    Mask rim = Dilated(word, 14);
    Mask inner = Dilated(word, 5);
    Canvas text(1024, 512);
    DrawMask(text, rim, ox, base, Hex(0x2a1608));
    DrawMask(text, inner, ox, base, Hex(0xfff1b0));
    float top = base + word.y0, height = float(word.h);
    DrawMask(text, word, ox, base, [&](Vec q) {
        float t = (q.y - top) / height;
        Col col = Mix(Hex(0xffe45a), Hex(0xff7a1a), t);
        // A lighter band between 30% and 42% of the letters' height gives them a sheen.
        if (t < 0.42f && t > 0.3f) col = Mix(col, Hex(0xffffff), 0.25f);
        return col;
    });
    text.Glow(0, 0, 1024, 512, Hex(0x000000, 0.5f), 16, {10, 14});
    c.Draw(text, 0, 0);
    return s;
}

Sheet MakeLogo(const TrueType& sans) {
    Sheet s("common/YORVLogo.png", 1024, 1024, 1, 1);
    Canvas& c = s.Pixels();
    Vec m{512, 470};
    // The shadow circle lies 16 pixels below the disc.
    c.Circle({512, 486}, 440, Hex(0x000000, 0.3f));
    c.Circle(m, 440, Hex(0x1e2a4a));
    c.Shape(0, 0, 1024, 1024, [&](Vec q) { return SdCircle(q, m, 404); },
            [&](Vec q) {
                float dx = q.x - m.x, dy = q.y - m.y, r = std::sqrt(dx * dx + dy * dy) / 404;
                // The angle is split into 24 sectors, and alternate sectors are lightened, giving
                // 12 rays. Adding 100, an even number, makes negative angles floor correctly
                // without changing their parity.
                float a = std::atan2(dy, dx) / (2 * kPi) * 24;
                bool ray = int(std::floor(a + 100)) % 2 == 0;
                Col col = Mix(Hex(0x3cc8b4), Hex(0x16607e), r);
                return ray ? Shade(col, 1.08f) : col;
            });
    c.Ring(m, 414, 10, Hex(0xf2c12e));
    c.Ring(m, 368, 3, Hex(0xffffff, 0.5f));
    float scale = sans.ScaleForEm(100);
    Mask probe = sans.Word("YORV", scale);
    scale *= 600.0f / probe.w;
    Mask word = sans.Word("YORV", scale);
    float ox = 512 - (word.x0 + word.w * 0.5f), base = 510 - (word.y0 + word.h * 0.5f);
    // A shadow offset by (8, 12), then a dark outline, then the letters.
    DrawMask(c, Dilated(word, 12), ox + 8, base + 12, Hex(0x000000, 0.35f));
    DrawMask(c, Dilated(word, 12), ox, base, Hex(0x1e2a4a));
    DrawMask(c, word, ox, base, [&](Vec q) { return Mix(Hex(0xffffff), Hex(0xd0f4ff), (q.y - 360) / 300); });
    // Three stars: the middle one at y 250, the outer ones 110 to each side and 18 lower.
    for (int i = -1; i <= 1; ++i)
        c.Polygon(StarPoints({512.0f + 110 * i, 250.0f + 18 * std::fabs(float(i))}, 48, 20, 5, 0), Hex(0xf2c12e));
    c.Box({512, 720}, {210, 11}, 11, Hex(0xf2c12e));
    return s;
}

}  // namespace assetgen
