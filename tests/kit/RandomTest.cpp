/*
 * Tests the shared generator rng through Rnd, Rand, SeedRnd and Reseed. Rnd steps the 32-bit seed
 * as seed * 1664525 + 1013904223 modulo 2^32 and returns a float below 1 in steps of 1/16777216.
 * StateBefore runs that step backwards, so a test can choose the next state exactly and push Rand
 * to its extremes. The tests share rng, so each one sets the seed itself before relying on it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "kit/Random.h"

using namespace yorv;

namespace {

// The state whose next step is `next`: solves s * 1664525 + 1013904223 = next modulo 2^32.
std::uint32_t StateBefore(std::uint32_t next) {
    std::uint32_t inverse = 1;  // inverse of 1664525 modulo 2^32 by Newton's iteration
    // The multiplier is odd, so 1 is already correct in its lowest bits. Each Newton step doubles
    // the number of correct bits, and five steps exceed 32.
    for (int i = 0; i < 5; ++i) inverse *= 2 - 1664525u * inverse;
    return (next - 1013904223u) * inverse;
}

}  // namespace

TEST(RandomTest, SeedingAndFirstValuesMatchTheGenerator) {
    // Rnd advances the state before returning: 1234 * 1664525 + 1013904223 = 3067928073.
    rng.seed = 1234;  // the start-up state
    EXPECT_FLOAT_EQ(Rnd(), 0.7143077f);
    EXPECT_EQ(rng.seed, 3067928073u);

    SeedRnd(0);
    // SeedRnd stores the value it was given in lastSeed but sets a state derived from it, not the
    // raw 0.
    EXPECT_EQ(rng.seed, 2254235155u);
    EXPECT_EQ(rng.lastSeed, 0);
    EXPECT_EQ(Rnd(), 9088308.0f / 16777216.0f);
}

TEST(RandomTest, SameSeedSameSequence) {
    SeedRnd(777);
    float first[5];
    for (float& value : first) value = Rnd();
    // Reseeding with the same value must restart the same sequence.
    Reseed(777);
    for (float value : first) EXPECT_EQ(Rnd(), value);
}

TEST(RandomTest, ClockMarkerSeedsFromTheClock) {
    SeedRnd(kClockSeed);
    EXPECT_NE(rng.lastSeed, kClockSeed);  // the resolved clock value, not the marker
}

TEST(RandomTest, ExtremeOutputsKeepRandInRange) {
    rng.seed = StateBefore(0xFFFFFFFFu);
    EXPECT_EQ(Rnd(), 1.0f - 1.0f / 16777216.0f);  // the largest value is below 1
    struct Case {
        float low, high;
    };
    for (Case c : {Case{5, 6}, Case{1, 2}, Case{0, 15}, Case{-24, 24}, Case{7, 7}}) {
        rng.seed = StateBefore(0xFFFFFFFFu);
        // The largest output gives high and a next state of 0 gives low, so both ends are
        // reachable, and Rand(7, 7) gives 7 either way.
        EXPECT_EQ(Rand(c.low, c.high), c.high) << c.low << ".." << c.high;
        rng.seed = StateBefore(0);
        EXPECT_EQ(Rand(c.low, c.high), c.low) << c.low << ".." << c.high;
    }
}

TEST(RandomTest, RandCoversItsWholeRange) {
    SeedRnd(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int value = Rand(-24, 24);
        ASSERT_GE(value, -24);
        ASSERT_LE(value, 24);
        seen.insert(value);
    }
    // 2000 draws seeded with 42 must hit all 49 integers from -24 to 24.
    EXPECT_EQ(seen.size(), 49u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(Rand(3, 3), 3);
}
