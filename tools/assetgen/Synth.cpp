// Oscillators, envelopes and filters.
#include "Synth.h"

#include <algorithm>

namespace assetgen {

// Each 12 semitones doubles the frequency: note 69 gives 440 Hz, note 81 gives 880 Hz and note 57
// gives 220 Hz.
double NoteHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

namespace {
// Polynomial band-limited step correction around a discontinuity at phase 0.
double PolyBlep(double t, double dt) {
    // Within one sample after the wrap, t is rescaled to 0..1 and the correction 2t - t² - 1 runs
    // from -1 up to 0; the mirrored branch covers the sample just before the wrap and runs from 0
    // up to 1.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}
}  // namespace

// Returns the phase before advancing, so the first sample is at phase 0; the floor keeps the phase
// in 0..1. Every wave on one Osc shares phase_, so calling two waves per sample advances it twice.
double Osc::Step(double hz) {
    double p = phase_;
    phase_ += hz / kRate;
    phase_ -= std::floor(phase_);
    return p;
}

float Osc::Sine(double hz) { return float(std::sin(kTau * Step(hz))); }

float Osc::Triangle(double hz) {
    // Integrated band-limited square, leaky so it stays centred.
    double dt = hz / kRate;
    double sq = Pulse(hz, 0.5);
    // The 0.9995 leak pulls DC drift back to zero. The 4·dt gain makes the swing about -1 .. 1:
    // half a period of +1 lasts 0.5/dt samples, and 4·dt·0.5/dt = 2.
    tri_ = tri_ * 0.9995 + 4.0 * dt * sq;
    return float(tri_);
}

float Osc::Saw(double hz) {
    double dt = hz / kRate;
    double p = Step(hz);
    // A naive ramp from -1 to 1, with its jump at the wrap smoothed by the BLEP.
    return float(2.0 * p - 1.0 - PolyBlep(p, dt));
}

float Osc::Pulse(double hz, double duty) {
    double dt = hz / kRate;
    double p = Step(hz);
    double v = p < duty ? 1.0 : -1.0;
    // The rising edge is at phase 0, so a correction is added there.
    v += PolyBlep(p, dt);
    // Shifting the phase by duty puts the falling edge at 0, so the same correction can be
    // subtracted for it.
    double q = p - duty;
    if (q < 0) q += 1.0;
    v -= PolyBlep(q, dt);
    return float(v);
}

float LowPass::Run(float x, double hz) {
    // The cutoff is capped at 0.45·kRate, just below Nyquist. hz = 0 gives a = 0, which holds the
    // output at its last value.
    double a = 1.0 - std::exp(-kTau * std::min(hz, kRate * 0.45) / kRate);
    y_ += float(a * (x - y_));
    return y_;
}

void Svf::Run(float x, double hz, double q) {
    // The tuning term is capped at 0.2·kRate to keep the loop stable. Low uses the previous band,
    // high uses the new low, and band uses the new high; the outputs stay in the public fields.
    double f = 2.0 * std::sin(3.141592653589793 * std::min(hz, kRate * 0.2) / kRate);
    low += float(f * band);
    high = float(x - low - q * band);
    band += float(f * high);
}

float Adsr(double t, double attack, double decay, double sustain, double release, double hold) {
    auto level = [&](double u) {
        // With attack 0 this branch never runs for u >= 0, so it never divides by zero.
        if (u < attack) return u / attack;
        u -= attack;
        if (u < decay) return 1.0 - (1.0 - sustain) * (u / decay);
        return sustain;
    };
    if (t < 0) return 0;
    if (t < hold) return float(level(t));
    double r = t - hold;
    if (r >= release) return 0;
    // The release fades linearly from the level reached at `hold`, which may still be in the
    // attack or decay. With release 0, any t >= hold returns 0.
    return float(level(hold) * (1.0 - r / release));
}

void Normalise(std::vector<float>& s, float peak, bool fadeEnds) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    // All-silent input keeps m at 0 and is left unscaled.
    if (m > 0)
        for (float& v : s) v *= peak / m;
    if (!fadeEnds) return;
    // kRate / 400 is 110 samples, about 2.5 ms, capped at half the length so the two fades never
    // overlap. An empty vector gives no fade.
    size_t fade = std::min(s.size() / 2, size_t(kRate / 400));
    for (size_t i = 0; i < fade; ++i) {
        float k = float(i) / fade;
        s[i] *= k;
        s[s.size() - 1 - i] *= k;
    }
}

}  // namespace assetgen
