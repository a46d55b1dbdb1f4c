// Small sound-synthesis toolkit shared by the effects and the tune: band-limited oscillators,
// envelopes, noise and filters. Everything is deterministic.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace assetgen {

constexpr int kRate = 44100;
constexpr double kTau = 6.283185307179586;

// Frequency of a MIDI note number (69 = A4 = 440 Hz).
double NoteHz(double midi);

// White noise in -1 .. 1 from a fixed seed.
class Noise {
public:
    explicit Noise(uint32_t seed) : s_(seed ? seed : 1) {}
    float Next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return (s_ >> 8) * (2.0f / 16777216.0f) - 1.0f;
    }

private:
    uint32_t s_;
};

// A phase-accumulating oscillator; call the wave you want once per sample with the frequency.
class Osc {
public:
    float Sine(double hz);
    float Triangle(double hz);
    float Saw(double hz);                 // band-limited (polyBLEP)
    float Pulse(double hz, double duty);  // band-limited (polyBLEP), duty 0 .. 1

private:
    double Step(double hz);
    double phase_ = 0;
    double tri_ = 0;
};

// One-pole low-pass filter.
class LowPass {
public:
    float Run(float x, double hz);

private:
    float y_ = 0;
};

// State-variable filter with low-, band- and high-pass outputs.
class Svf {
public:
    void Run(float x, double hz, double q);
    float low = 0, band = 0, high = 0;
};

// Attack-decay-sustain-release level at time t (seconds) of a note held for `hold` seconds.
float Adsr(double t, double attack, double decay, double sustain, double release, double hold);

// Scales the samples so the loudest peak is `peak`, and fades the ends by a few milliseconds.
void Normalise(std::vector<float>& s, float peak, bool fadeEnds);

}  // namespace assetgen
