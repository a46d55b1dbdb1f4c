// The sound effects, synthesised: shooter destroyed (1), hero hit (2), pickup (3), hop (4),
// sword (5), game over (6), the jingle (7), projectile struck (8), menu move (98) and menu
// select (99). 16-bit mono PCM WAV files.
#include <cmath>
#include <functional>

#include "Assets.h"
#include "Synth.h"
#include "Wav.h"

namespace assetgen {

namespace {

using Samples = std::vector<float>;

// Renders `seconds` of sound from a per-sample function of time.
Samples Render(double seconds, const std::function<float(double)>& f) {
    // The sample count truncates, so 0.6 s at the shared rate gives the whole-number part of 0.6 *
    // kRate samples, and the last partial sample is dropped.
    Samples s(size_t(seconds * kRate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = f(double(i) / kRate);
    return s;
}

Samples Explosion() {
    Noise n(1);
    Svf lp;
    Osc thump;
    double crackle = 0;
    Noise c(2);
    // The lambda captures the filter, oscillator, noise sources and crackle level by reference, so
    // their state carries from one sample to the next in time order.
    return Render(0.6, [&](double t) {
        // The low-pass cutoff starts at 3900 Hz and falls towards 300 Hz, so the noise darkens as
        // it fades.
        double cut = 300 + 3600 * std::exp(-t * 9);
        lp.Run(n.Next(), cut, 0.9);
        float noise = lp.low * float(std::exp(-t * 6));
        float boom = thump.Sine(40 + 100 * std::exp(-t * 18)) * float(std::exp(-t * 10));
        // The trigger threshold drops by 0.02 per second, from 0.985 at the start to 0.973 at 0.6
        // s, so crackles come a little more often towards the end.
        if (c.Next() > 0.985f - t * 0.02) crackle = 0.6;
        // Each burst decays by 0.5% per sample until the next trigger resets it to 0.6.
        crackle *= 0.995;
        float pop = float(crackle * c.Next()) * float(std::exp(-t * 4));
        return noise * 1.2f + boom * 0.9f + pop * 0.35f;
    });
}

Samples Hurt() {
    Osc a, v;
    Noise n(3);
    LowPass lp;
    return Render(0.45, [&](double t) {
        // The pitch falls from 520 Hz and is scaled by 1 + 0.06 times a 28 Hz sine, which gives a
        // rough warble.
        double hz = 520 * std::exp(-t * 3.2) * (1 + 0.06 * v.Sine(28));
        float tone = lp.Run(a.Pulse(hz, 0.4), 2500) * Adsr(t, 0.005, 0.1, 0.6, 0.2, 0.22);
        float grit = n.Next() * float(std::exp(-t * 25)) * 0.5f;
        return tone + grit;
    });
}

Samples Pickup() {
    Osc a, b;
    return Render(0.38, [&](double t) {
        // Two notes: B5 for the first 0.07 s, then E6 with its own decay clock u, which starts at
        // zero when the note changes.
        bool second = t > 0.07;
        double hz = second ? NoteHz(88) : NoteHz(83);  // E6 after B5
        double u = second ? t - 0.07 : t;
        float env = second ? float(std::exp(-u * 9)) : 1.0f;
        return (a.Pulse(hz, 0.25) * 0.5f + b.Sine(hz * 2) * 0.3f) * env;
    });
}

Samples Hop() {
    Osc a;
    LowPass lp;
    return Render(0.22, [&](double t) {
        // The pitch rises exponentially from 200 Hz, reaches 640 Hz at 0.16 s, and keeps climbing
        // to about 990 Hz at 0.22 s.
        double hz = 200 * std::pow(3.2, t / 0.16);
        return lp.Run(a.Pulse(hz, 0.3), 3000) * Adsr(t, 0.004, 0.05, 0.7, 0.08, 0.14);
    });
}

Samples Swoosh() {
    Noise n(5);
    Svf bp;
    return Render(0.26, [&](double t) {
        double x = t / 0.26;
        // Clamping x * 1.2 at 1 makes the band sweep from 700 Hz up to 3300 Hz near x = 0.42 and
        // back to 700 Hz by x = 0.83, where it stays.
        double hz = 700 + 2600 * std::sin(3.14159 * std::min(1.0, x * 1.2));
        bp.Run(n.Next(), hz, 0.5);
        // The sin² envelope is zero at both ends and peaks mid-sound.
        float env = float(std::sin(3.14159 * x) * std::sin(3.14159 * x));
        return bp.band * env;
    });
}

// A short melody of (MIDI note, length in seconds) played with a soft square and a triangle.
Samples Melody(const std::vector<std::pair<int, double>>& notes, double tail, float vibrato) {
    // The buffer holds every note length plus the tail, and it starts zero-filled so that
    // overlapping releases add together.
    double total = tail;
    for (auto& n : notes) total += n.second;
    Samples s(size_t(total * kRate), 0.0f);
    double start = 0;
    for (size_t k = 0; k < notes.size(); ++k) {
        // Fresh oscillators and filter for each note restart their phases at the note onset.
        Osc a, b, v;
        LowPass lp;
        bool last = k + 1 == notes.size();
        // A note that is not last holds for 90% of its length and then releases over 0.08 s, into
        // the next note. The last note holds for its length plus 30% of the tail and releases over
        // the other 70%, so it ends exactly at the buffer's end.
        double hold = last ? notes[k].second + tail * 0.3 : notes[k].second * 0.9;
        double release = last ? tail * 0.7 : 0.08;
        size_t i0 = size_t(start * kRate), len = size_t((hold + release) * kRate);
        // The bounds check stops any release that runs past the buffer.
        for (size_t i = 0; i < len && i0 + i < s.size(); ++i) {
            double t = double(i) / kRate;
            // Only the last note gets vibrato, faded in over its first third of a second.
            double hz = NoteHz(notes[k].first) * (1 + (last ? vibrato * std::min(1.0, t * 3) * v.Sine(5.5) : 0));
            float tone = lp.Run(a.Pulse(hz, 0.3), 3200) * 0.45f + b.Triangle(hz) * 0.6f;
            s[i0 + i] += tone * Adsr(t, 0.01, 0.12, 0.7, release, hold);
        }
        start += notes[k].second;
    }
    return s;
}

Samples Clang() {
    Noise n(8);
    // Inharmonic partials give a metallic ring. Partial k decays at rate 9 + 5k (9 to 29) and is
    // divided by 1 + 0.4k (1 to 2.6), so the high partials die first and quietest.
    const double partials[5] = {1180, 1710, 2460, 3370, 4420};
    std::vector<Osc> osc(5);
    return Render(0.32, [&](double t) {
        float v = 0;
        for (int k = 0; k < 5; ++k) v += osc[k].Sine(partials[k]) * float(std::exp(-t * (9 + 5 * k))) / (1 + k * 0.4f);
        // A noise click with decay rate 120 adds the strike transient.
        return v + n.Next() * float(std::exp(-t * 120)) * 0.6f;
    });
}

Samples Blip(double hz, double seconds) {
    Osc a, b;
    return Render(seconds, [&](double t) {
        // The min term ramps the onset in over 1/800 s (1.25 ms) to avoid a click, then the sound
        // decays at rate 40.
        return (a.Sine(hz) * 0.7f + b.Pulse(hz, 0.5) * 0.15f) * float(std::exp(-t * 40)) * std::min(1.0f, float(t * 800));
    });
}

Samples Confirm() {
    Osc a, b;
    return Render(0.2, [&](double t) {
        // Two notes, E5 then B5, switch at 0.06 s. Resetting u there restarts both the decay and
        // the 1.25 ms attack for the second note.
        double hz = t < 0.06 ? NoteHz(76) : NoteHz(83);
        double u = t < 0.06 ? t : t - 0.06;
        return (a.Sine(hz) * 0.7f + b.Pulse(hz, 0.25) * 0.2f) * float(std::exp(-u * 18)) * std::min(1.0f, float(u * 800));
    });
}

void Save(const std::filesystem::path& path, Samples s, float peak) {
    Normalise(s, peak, true);
    WriteWav(path, s, 1);
}

}  // namespace

void WriteSoundEffects(const std::filesystem::path& data) {
    // Prefixing "00" gives three-digit names only for single-digit n, for example 1 gives 001.wav.
    auto game = [&](int n) { return data / "514" / "sfx" / ("00" + std::to_string(n) + ".wav"); };
    Save(game(1), Explosion(), 0.85f);
    Save(game(2), Hurt(), 0.8f);
    Save(game(3), Pickup(), 0.7f);
    Save(game(4), Hop(), 0.6f);
    Save(game(5), Swoosh(), 0.75f);
    // Game over: a falling line ending on a long low note.
    Save(game(6), Melody({{72, 0.22}, {67, 0.22}, {64, 0.22}, {63, 0.3}, {60, 0.7}}, 0.5, 0.012f), 0.75f);
    // The jingle: a bright rising arpeggio that lands on a held chord tone.
    Save(game(7), Melody({{72, 0.11}, {76, 0.11}, {79, 0.11}, {84, 0.22}, {79, 0.11}, {84, 0.6}}, 0.6, 0.008f), 0.75f);
    Save(game(8), Clang(), 0.7f);
    // The menu sounds go to the shared common folder rather than the game's sfx folder.
    Save(data / "common" / "098.wav", Blip(NoteHz(81), 0.08), 0.55f);
    Save(data / "common" / "099.wav", Confirm(), 0.6f);
}

}  // namespace assetgen
