// The tune "Mountain": a bright little adventure theme in D major at 112 beats a minute, 44 bars
// (about 94 seconds) with lead, arpeggio, bass, pad and drums. Every voice is rendered into a
// circular buffer, so tails ringing past the end come round to the start and the tune loops
// without a seam.
#include <cmath>
#include <sstream>
#include <string>

#include "Assets.h"
#include "OggVorbis.h"
#include "Synth.h"

namespace assetgen {

namespace {

// With the 23625-sample beat, a bar is 94500 samples and the 44-bar loop 4158000 samples per
// channel, the size of every Bus.
constexpr int kBeat = kRate * 60 / 112;  // 23625 samples, exact
constexpr int kBar = kBeat * 4;
// This must match the bars in Song(): 4 + 8 * 5 = 44. Arrange places bars one after another, and
// Bus wraps anything past the end back to the start.
constexpr int kBars = 44;
constexpr long kLength = long(kBar) * kBars;

struct Chord {
    int root;  // pitch class, C = 0
    bool minor;
};

struct Section {
    const char* name;
    // When melody is not empty it needs one line per chord, because Arrange reads melody[k] for
    // each chord index k.
    std::vector<Chord> chords;                  // one per bar
    std::vector<std::string> melody;            // one line of eight eighth-notes per bar, or empty
};

constexpr int D = 2, E = 4, Fs = 6, G = 7, A = 9, B = 11;

// Melody lines: a note (e.g. F#5), "-" holds it, "." is a rest; eight per bar.
const std::vector<Section>& Song() {
    // The sections play in this order, with bars numbered straight through: intro 0..3, verse
    // 4..11, verse2 12..19, chorus 20..27, verse 28..35, bridge 36..43.
    static const std::vector<Section> song = {
        {"intro", {{D, false}, {A, false}, {G, false}, {A, false}}, {}},
        {"verse",
         {{D, false}, {A, false}, {B, true}, {G, false}, {D, false}, {A, false}, {G, false}, {A, false}},
         {"A4 - D5 - F#5 - E5 D5", "E5 - - - C#5 - A4 -", "B4 - D5 - F#5 - E5 D5", "D5 - - - B4 - - -",
          "A4 - D5 - F#5 - A5 -", "G5 - F#5 - E5 - C#5 -", "D5 - B4 - E5 - D5 C#5", "E5 - - - - - . ."}},
        {"verse2",
         {{D, false}, {A, false}, {B, true}, {G, false}, {D, false}, {A, false}, {G, false}, {A, false}},
         {"A5 - F#5 - D6 - C#6 D6", "E6 - - - C#6 - A5 -", "B5 - F#5 - D6 - C#6 B5", "B5 - - - G5 - - -",
          "A5 - D6 - F#6 - E6 D6", "C#6 - E6 - A5 - C#6 -", "B5 - D6 - G5 - B5 A5", "A5 - - - - - . ."}},
        {"chorus",
         {{B, true}, {G, false}, {D, false}, {A, false}, {B, true}, {G, false}, {E, true}, {A, false}},
         {"F#5 - - E5 D5 - B4 -", "D5 - - - G5 - F#5 E5", "F#5 - - E5 D5 - A4 -", "C#5 - - - E5 - - -",
          "F#5 - - E5 D5 - B4 D5", "G5 - - - B5 - A5 G5", "E5 - G5 - B5 - A5 G5", "A5 - - - C#6 - E6 -"}},
        {"verse",
         {{D, false}, {A, false}, {B, true}, {G, false}, {D, false}, {A, false}, {G, false}, {A, false}},
         {"A4 - D5 - F#5 - E5 D5", "E5 - - - C#5 - A4 -", "B4 - D5 - F#5 - E5 D5", "D5 - - - B4 - - -",
          "A4 - D5 - F#5 - A5 -", "G5 - F#5 - E5 - C#5 -", "D5 - B4 - E5 - D5 C#5", "D5 - - - - - . ."}},
        {"bridge",
         {{G, false}, {A, false}, {Fs, true}, {B, true}, {E, true}, {A, false}, {G, false}, {A, false}},
         {"D5 - - - G5 - - -", "E5 - - - A5 - - -", "C#6 - - - A5 - - -", "B5 - - - F#5 - - -",
          "G5 - - - B5 - - -", "A5 - - - C#6 - - -", "B5 - A5 - G5 - F#5 -", "E5 - - - . . . ."}},
    };
    return song;
}

// Gives a MIDI number with A4 = 69. For example, in F#5, F is pitch class 5 and the sharp raises
// it to 6, so octave 5 gives 12 * 6 + 6 = 78. The letter must be an uppercase A..G, and only a
// sharp is read.
int ParseNote(const std::string& s) {
    static const int pcs[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    int pc = pcs[s[0] - 'A'];
    size_t i = 1;
    if (s[i] == '#') {
        ++pc;
        ++i;
    }
    return 12 * (std::stoi(s.substr(i)) + 1) + pc;
}

// A stereo bus rendered circularly over the whole loop.
class Bus {
public:
    Bus() : l_(kLength, 0.0f), r_(kLength, 0.0f) {}
    void Add(long pos, float v, float pan) {  // pan -1 .. 1
        // The double modulo maps any position, even a negative one or one past the end, into 0 ..
        // kLength-1. A release ringing past the last bar therefore lands at the start of the loop.
        long i = ((pos % kLength) + kLength) % kLength;
        // This is a linear pan scaled by 1.4142. At pan 0 each side gets 0.707 v; at pan 0.35 the
        // left gets 0.46 v and the right 0.95 v; at pan -1 everything goes left at 1.414 v.
        l_[size_t(i)] += v * (1 - pan) * 0.5f * 1.4142f;
        r_[size_t(i)] += v * (1 + pan) * 0.5f * 1.4142f;
    }
    std::vector<float>& L() { return l_; }
    std::vector<float>& R() { return r_; }

private:
    std::vector<float> l_, r_;
};

enum class Voice { Lead, Flute, Arp, Bass, Pad };

// Each call makes its own oscillators and filter, so no state carries from one note to the next.
// The note writes its held length plus the voice's release, e.g. 0.6 s more for Pad.
void PlayNote(Bus& bus, Voice voice, int midi, long start, long length, float gain, float pan) {
    Osc a, b, c, vib;
    LowPass lp;
    double hz = NoteHz(midi);
    double hold = double(length) / kRate;
    double release = voice == Voice::Pad ? 0.6 : voice == Voice::Arp ? 0.25 : 0.12;
    long total = length + long(release * kRate);
    for (long i = 0; i < total; ++i) {
        double t = double(i) / kRate;
        float v = 0;
        switch (voice) {
            case Voice::Lead: {
                // The vibrato is 0.4 % deep at 5.6 Hz. It stays off for 0.18 s and then fades in
                // over 0.25 s through the clamped ramp (t - 0.18) * 4.
                double f = hz * (1 + 0.004 * std::min(1.0, std::max(0.0, (t - 0.18) * 4)) * vib.Sine(5.6));
                v = lp.Run(a.Pulse(f, 0.25) * 0.6f + b.Pulse(f * 1.003, 0.5) * 0.25f, 3800) *
                    Adsr(t, 0.008, 0.12, 0.65, release, hold);
                break;
            }
            case Voice::Flute: {
                double f = hz * (1 + 0.005 * std::min(1.0, t * 2) * vib.Sine(5.0));
                v = (a.Sine(f) * 0.8f + b.Sine(f * 2) * 0.15f + c.Triangle(f) * 0.3f) * Adsr(t, 0.05, 0.2, 0.8, release, hold);
                break;
            }
            case Voice::Arp:
                // The envelope is built by hand: a 1/300 s attack, an exp(-7t) decay, and after
                // hold a linear fade that reaches zero just as the loop over total ends.
                v = lp.Run(a.Saw(hz) * 0.5f + b.Triangle(hz) * 0.8f, 2200) * float(std::exp(-t * 7)) *
                    std::min(1.0f, float(t * 300)) * (t < hold ? 1.0f : float(1 - (t - hold) / release));
                break;
            case Voice::Bass:
                v = lp.Run(a.Triangle(hz) * 1.2f + b.Pulse(hz, 0.5) * 0.25f, 900) * Adsr(t, 0.005, 0.15, 0.6, release, hold);
                break;
            case Voice::Pad:
                v = lp.Run(a.Saw(hz * 0.997) + b.Saw(hz * 1.003) + c.Saw(hz * 1.5 * 0.999) * 0.3f, 1300) *
                    Adsr(t, 0.35, 0.4, 0.8, release, hold);
                break;
        }
        // Every sample goes through Bus::Add, so a note that starts near the loop's end wraps
        // round to its start.
        bus.Add(start + i, v * gain, pan);
    }
}

enum class Drum { Kick, Snare, Hat, OpenHat };

// The seed drives the noise, so the same seed always gives the same hit; Arrange passes a fresh
// seed for each hit.
void PlayDrum(Bus& bus, Drum d, long start, float gain, uint32_t seed) {
    Noise n(seed);
    Osc o;
    Svf f;
    double len = d == Drum::Kick ? 0.35 : d == Drum::Snare ? 0.25 : d == Drum::Hat ? 0.05 : 0.2;
    long total = long(len * kRate);
    for (long i = 0; i < total; ++i) {
        double t = double(i) / kRate;
        float v = 0;
        switch (d) {
            case Drum::Kick:
                // The kick is a sine whose pitch falls from 155 Hz toward 45 Hz under an exp(-9t)
                // decay, with a very short noise click on top.
                v = o.Sine(45 + 110 * std::exp(-t * 30)) * float(std::exp(-t * 9)) + n.Next() * float(std::exp(-t * 300)) * 0.3f;
                break;
            case Drum::Snare:
                f.Run(n.Next(), 2200, 0.8);
                v = f.band * 1.6f * float(std::exp(-t * 18)) + o.Sine(190) * float(std::exp(-t * 30)) * 0.6f;
                break;
            case Drum::Hat:
            case Drum::OpenHat:
                f.Run(n.Next(), 7000, 0.7);
                // The closed hat decays at exp(-70t) and the open one at exp(-16t); both are
                // high-passed noise.
                v = f.high * float(std::exp(-t * (d == Drum::Hat ? 70 : 16)));
                break;
        }
        bus.Add(start + i, v * gain, d == Drum::Hat || d == Drum::OpenHat ? 0.25f : 0.0f);
    }
}

// Chord tones of a bar from `base` (a C) plus the root's pitch class; high roots drop an octave.
std::vector<int> Triad(Chord c, int base) {
    // Examples with base 60: D major gives 62 66 69, B minor gives 59 62 66, and A (class 9, above
    // 7) drops an octave to 57 61 64.
    int root = base + c.root;
    if (c.root > 7) root -= 12;
    return {root, root + (c.minor ? 3 : 4), root + 7};
}

// The melody goes to lead and everything else to band, so that Echo processes only the melody.
// Because bar counts across all sections, t0 places each section right after the one before.
void Arrange(Bus& lead, Bus& band) {
    long bar = 0;
    // The seed rises by one per drum hit, so each hit's noise differs, yet the whole arrangement
    // repeats exactly on every run.
    uint32_t seed = 1;
    for (const Section& s : Song()) {
        std::string name = s.name;
        bool quiet = name == "intro" || name == "bridge";
        for (size_t k = 0; k < s.chords.size(); ++k, ++bar) {
            long t0 = bar * kBar;
            Chord ch = s.chords[k];
            bool lastBar = k + 1 == s.chords.size();
            // Melody.
            if (!s.melody.empty()) {
                std::istringstream in(s.melody[k]);
                std::vector<std::string> steps;
                for (std::string w; in >> w;) steps.push_back(w);
                for (size_t i = 0; i < steps.size(); ++i) {
                    if (steps[i] == "-" || steps[i] == ".") continue;
                    size_t j = i + 1;
                    while (j < steps.size() && steps[j] == "-") ++j;
                    // Each step is an eighth (kBeat / 2 samples), and each note loses kBeat / 16
                    // at its end so repeated notes stay apart. For example, in "E5 - - - C#5 - A4
                    // -", E5 lasts 47250 - 1476 = 45774 samples and C#5 starts 47250 samples into
                    // the bar.
                    long start = t0 + long(i) * kBeat / 2, len = long(j - i) * kBeat / 2 - kBeat / 16;
                    if (name == "bridge")
                        PlayNote(lead, Voice::Flute, ParseNote(steps[i]), start, len, 0.30f, 0.0f);
                    else
                        PlayNote(lead, Voice::Lead, ParseNote(steps[i]), start, len, name == "verse2" ? 0.2f : 0.22f, 0.0f);
                }
            }
            // Arpeggio in eighths: root, third, fifth, octave, fifth, third, root, fifth.
            std::vector<int> tri = Triad(ch, 60);
            // The value 3 means the root an octave up; the other values index into the triad.
            const int pattern[8] = {0, 1, 2, 3, 2, 1, 0, 2};
            for (int i = 0; i < 8; ++i) {
                int note = pattern[i] == 3 ? tri[0] + 12 : tri[size_t(pattern[i])];
                PlayNote(band, Voice::Arp, note, t0 + i * kBeat / 2, kBeat / 2, quiet ? 0.09f : 0.07f, 0.35f);
            }
            // Bass: driving eighths in the full sections, long notes in the quiet ones.
            int root = 36 + ch.root - (ch.root > 9 ? 12 : 0);  // C2 + pitch class
            if (quiet) {
                PlayNote(band, Voice::Bass, root, t0, kBeat * 2 - kBeat / 8, 0.32f, 0);
                // In quiet bars the second half-bar note is a fifth up on odd bars and an octave
                // up on even bars.
                PlayNote(band, Voice::Bass, root + (k % 2 ? 7 : 12), t0 + 2 * kBeat, kBeat * 2 - kBeat / 8, 0.28f, 0);
            } else {
                const int steps[8] = {0, 0, 12, 0, 7, 0, 12, 7};
                for (int i = 0; i < 8; ++i)
                    PlayNote(band, Voice::Bass, root + steps[i], t0 + i * kBeat / 2, kBeat / 2 - kBeat / 10, 0.3f, 0);
            }
            // Pad under the chorus and the bridge.
            if (name == "chorus" || name == "bridge")
                for (int note : Triad(ch, 60)) PlayNote(band, Voice::Pad, note - 12, t0, kBar - kBeat / 4, 0.035f, note % 2 ? -0.4f : 0.4f);
            // Drums on a grid of sixteenths.
            for (int st = 0; st < 16; ++st) {
                long at = t0 + long(st) * kBeat / 4;
                // The last four sixteenths of each section's final bar, except in the intro,
                // become a snare roll that replaces the normal pattern.
                bool fill = lastBar && st >= 12 && name != "intro";
                // The intro is bars 0..3, so this covers its first two bars: hats only, on
                // eighths, accented on the beat.
                if (name == "intro" && bar < 2) {
                    if (st % 2 == 0) PlayDrum(band, Drum::Hat, at, st % 4 == 0 ? 0.12f : 0.07f, seed++);
                    continue;
                }
                if (fill) {
                    // The roll grows louder: 0.22, 0.27, 0.32, 0.37.
                    PlayDrum(band, Drum::Snare, at, 0.22f + 0.05f * (st - 12), seed++);
                    continue;
                }
                if (quiet) {
                    if (st == 0 || st == 10) PlayDrum(band, Drum::Kick, at, 0.55f, seed++);
                    if (st == 8) PlayDrum(band, Drum::Snare, at, 0.25f, seed++);
                    if (st % 4 == 2) PlayDrum(band, Drum::Hat, at, 0.08f, seed++);
                } else {
                    // The kick falls on steps 0, 6 and 8, plus 14 in odd bars; the snare is on the
                    // backbeats 4 and 12. Hats play every eighth, open on step 14, and verse2 and
                    // chorus add soft hats on the odd sixteenths.
                    if (st == 0 || st == 8 || st == 6 || (st == 14 && k % 2)) PlayDrum(band, Drum::Kick, at, 0.6f, seed++);
                    if (st == 4 || st == 12) PlayDrum(band, Drum::Snare, at, 0.32f, seed++);
                    if (st % 2 == 0) PlayDrum(band, st == 14 ? Drum::OpenHat : Drum::Hat, at, st % 4 == 0 ? 0.1f : 0.07f, seed++);
                    else if (name == "verse2" || name == "chorus") PlayDrum(band, Drum::Hat, at, 0.04f, seed++);
                }
            }
        }
    }
}

// A ping-pong echo on the lead, a dotted eighth behind it. Run over the loop twice so the echo
// of the end is already ringing at the start.
void Echo(Bus& lead) {
    // A dotted eighth is three quarters of a beat: 23625 * 3 / 4 truncates to 17718 samples.
    const long delay = kBeat * 3 / 4;
    const float feedback = 0.35f, mix = 0.3f;
    std::vector<float> outL(kLength), outR(kLength);
    // dl and dr are ring buffers. w is read before it is overwritten, so each read returns what
    // was written one delay earlier.
    std::vector<float> dl(size_t(delay), 0.0f), dr(size_t(delay), 0.0f);
    size_t w = 0;
    for (long n = 0; n < 2 * kLength; ++n) {
        size_t i = size_t(n % kLength);
        float inL = lead.L()[i], inR = lead.R()[i];
        float echoL = dl[w], echoR = dr[w];
        // Ping-pong: each side feeds the other.
        dl[w] = (inL + inR) * 0.5f + echoR * feedback;
        dr[w] = echoL * feedback;
        w = (w + 1) % size_t(delay);
        // Only the second pass writes output. By then the delay lines hold the loop's last bars,
        // so their echoes sound over its first bars.
        if (n >= kLength) {
            outL[i] = inL + mix * echoL;
            outR[i] = inR + mix * echoR;
        }
    }
    lead.L() = std::move(outL);
    lead.R() = std::move(outR);
}

}  // namespace

void WriteMusic(const std::filesystem::path& data) {
    Bus lead, band;
    Arrange(lead, band);
    Echo(lead);
    std::vector<float> mix(size_t(kLength) * 2);
    float peak = 0;
    for (long i = 0; i < kLength; ++i) {
        float l = lead.L()[size_t(i)] + band.L()[size_t(i)];
        float r = lead.R()[size_t(i)] + band.R()[size_t(i)];
        mix[size_t(i) * 2] = std::tanh(l);
        mix[size_t(i) * 2 + 1] = std::tanh(r);
        peak = std::max({peak, std::fabs(mix[size_t(i) * 2]), std::fabs(mix[size_t(i) * 2 + 1])});
    }
    // This normalises the loudest sample after tanh to 0.85.
    for (float& v : mix) v *= 0.85f / peak;
    WriteOggVorbis(data / "514" / "sfx" / "Mountain.ogg", mix, 0.3f);
}

}  // namespace assetgen
