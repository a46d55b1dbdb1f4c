/*
 * Each Rnd call advances the shared state one linear congruential step and scales its top 24 bits
 * into [0, 1). Rand, Rnd2 and Rnd3 each consume exactly one step.
 */
#include "kit/Random.h"

#include <cmath>

#include "kit/Ports.h"

namespace yorv {

namespace random {

namespace {
constexpr std::uint32_t Step(std::uint32_t state) { return state * 1664525u + 1013904223u; }
}  // namespace

float Rnd() {
    rng.seed = Step(rng.seed);
    // The largest state gives 16777215 / 16777216, just under 1.
    return static_cast<float>(rng.seed >> 8) * (1.0f / 16777216.0f);
}

double Rnd2(double low, double high) { return low + Rnd() * (high - low); }

double Rnd3(double range) { return Rnd() * range; }

}  // namespace random

int Rand(float low, float high) {
    // The span is rounded to single precision first: Rand(5, 6) spans 1.9899998.
    float span = (high + 0.99f) - low;
    return static_cast<int>(std::floor(static_cast<double>(low) + static_cast<double>(Rnd()) * span));
}

void SeedRnd(int seed) {
    // lastSeed stores the resolved value, so a clock seed can be reused with the time it actually
    // got.
    if (seed == kClockSeed) seed = Millisecs();
    rng.lastSeed = seed;
    std::uint32_t state = static_cast<std::uint32_t>(seed);
    for (int i = 0; i < 21; ++i) state = random::Step(state);
    rng.seed = state;
}

void Reseed(int seed) { SeedRnd(seed); }

}  // namespace yorv
