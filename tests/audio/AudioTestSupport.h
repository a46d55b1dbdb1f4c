// What the audio tests share: OpenAL Soft set up to mix into a wave file of this process (so a
// test hears what the device really played), sound files made with sox and oggenc, and the
// analysis of the recorded output.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace audiotest {

// An OpenAL Soft configuration that mixes into the given wave file as 16-bit stereo at 44100 Hz.
std::string WaveConfig(const std::filesystem::path& output);
// Points OpenAL at the "wave" backend writing into a file of this process and returns its path.
// Takes effect only when called before the process's first OpenAL call.
const std::filesystem::path& UseWaveOutput();

// Runs a shell command line (sox, oggenc, ...) and fails the test when it fails.
void Run(const std::string& command);
// A mono 16-bit sine tone made by sox, at amplitude 0.5.
void MakeTone(const std::filesystem::path& file, int frequency, double seconds, int rate = 44100);

// The mixed output: 16-bit stereo read back as floats in -1..1.
struct Recording {
    int rate = 0;
    std::vector<float> left, right;
};
// Reads the wave file the backend finished when its device closed.
Recording ReadRecording(const std::filesystem::path& file);

// Sleeps, and returns the seconds that really passed (a busy machine oversleeps).
double Wait(int milliseconds);

// A stretch of frames [from, to).
struct Span {
    size_t from = 0, to = 0;
    double Seconds(int rate) const { return static_cast<double>(to - from) / rate; }
    // Seconds from the end of this span to the start of the next one.
    double GapTo(const Span& next, int rate) const { return static_cast<double>(next.from - to) / rate; }
};
// The sounding stretches of the output: runs louder than threshold, separated by at least
// gapSeconds of quiet.
std::vector<Span> Sounds(const Recording& recording, float threshold = 0.02f, double gapSeconds = 0.03);
// Root mean square of one side over a span.
double Rms(const std::vector<float>& side, Span span);
// Frequency of a steady tone, from its zero crossings.
double Frequency(const std::vector<float>& side, Span span, int rate);

}  // namespace audiotest
