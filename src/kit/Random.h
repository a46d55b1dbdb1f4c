// The program's one random generator: a 32-bit linear congruential generator. Level generation
// reseeds it from the difficulty and level number; everything else continues its sequence.
#pragma once

#include <cstdint>

namespace yorv {

// The generator's state. Written by the generator and by SeedRnd.
struct RandomState {
    std::uint32_t seed = 1234;  // random::Seed, the generator state
    int lastSeed = 123456;      // YORV_Seed: last seed handed to SeedRnd/Reseed, clock marker resolved
};
inline RandomState rng;

// The generator itself. (Nested in yorv: a top-level `random` would clash with the C library.)
namespace random {

// Advances the generator one step and returns its top 24 bits as a float in [0, 1).
// The value is exact in single precision; callers form derived values in double.
float Rnd();
// low + Rnd() * (high - low)
double Rnd2(double low, double high);
// Rnd() * range
double Rnd3(double range);

}  // namespace random

using random::Rnd;

// The seed value that asks for a seed from the host clock.
constexpr int kClockSeed = -37171650;

// A whole number from low to high inclusive.
int Rand(float low, float high);
// Seeds the generator: the state becomes the 21st successor of seed (or of Millisecs() when
// seed is kClockSeed).
void SeedRnd(int seed);
void Reseed(int seed);

}  // namespace yorv
