/*
 * Sets up OpenAL Soft to mix into a wave file, makes test tones with sox, and reads the mixed file
 * back for measuring. UseWaveOutput writes the configuration once per process and points
 * ALSOFT_CONF at it. ReadRecording turns the finished file into float samples, which Sounds, Rms
 * and Frequency measure. Shell tools go through Run, which fails the test on a nonzero exit
 * status.
 */
#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "GameRun.h"

namespace audiotest {

std::string WaveConfig(const std::filesystem::path& output) {
    // Plain stereo panning and no limiter or dither, so levels in the file are the mix itself;
    // short periods, so a change takes effect within 6 ms of the call.
    return "[general]\n"
           "drivers = wave\n"
           "channels = stereo\n"
           "sample-type = int16\n"
           "frequency = 44100\n"
           "stereo-mode = speakers\n"
           "stereo-encoding = panpot\n"
           "hrtf = false\n"
           "output-limiter = false\n"
           "dither = false\n"
           "period_size = 256\n"
           "[wave]\n"
           "file = " + output.string() + "\n";
}

// Both locals are static, so the directory lasts until the process exits and the lambda runs once.
// Later calls return the same path without rewriting the configuration or the variable.
const std::filesystem::path& UseWaveOutput() {
    static testing_support::TempDir dir;
    static const std::filesystem::path output = [] {
        std::filesystem::path file = dir / "output.wav";
        testing_support::WriteFile(dir / "alsoft.conf", WaveConfig(file));
        setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
        return file;
    }();
    return output;
}

// The tool's output is thrown away. A failing ASSERT_EQ returns only from Run, so the calling test
// keeps going after the failure is recorded.
void Run(const std::string& command) {
    int status = std::system((command + " >/dev/null 2>&1").c_str());
    ASSERT_EQ(status, 0) << command;
}

// "vol 0.5" scales the sine to amplitude 0.5, as the header promises.
void MakeTone(const std::filesystem::path& file, int frequency, double seconds, int rate) {
    Run("sox -n -r " + std::to_string(rate) + " -b 16 -c 1 '" + file.string() + "' synth " +
        std::to_string(seconds) + " sine " + std::to_string(frequency) + " vol 0.5");
}

namespace {

// Little-endian. The top byte is widened to uint32_t before its shift by 24 so that it does not
// shift into the sign bit of an int.
std::uint32_t Le32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

// Chunks are walked from offset 12, past the RIFF header and the WAVE tag. The rate is the fmt
// body's 4 bytes after the format and channel fields, at chunk offset 12. After "data" the 8-byte
// header is skipped and 4-byte frames are read. A trailing partial frame is dropped, and a file
// with no data chunk yields no samples.
Recording ReadRecording(const std::filesystem::path& file) {
    std::string bytes = testing_support::ReadFile(file);
    Recording recording;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // The writer's layout: RIFF header, "fmt " chunk, then "data" to the end of the file.
    size_t at = 12;
    while (at + 8 <= bytes.size() && std::memcmp(data + at, "data", 4) != 0) {
        if (std::memcmp(data + at, "fmt ", 4) == 0) recording.rate = static_cast<int>(Le32(data + at + 12));
        at += 8 + Le32(data + at + 4);
    }
    at += 8;
    for (; at + 4 <= bytes.size(); at += 4) {
        std::int16_t left, right;
        std::memcpy(&left, data + at, 2);
        std::memcpy(&right, data + at + 2, 2);
        recording.left.push_back(left / 32768.0f);
        recording.right.push_back(right / 32768.0f);
    }
    return recording;
}

// A frame is loud when either side reaches the threshold. It extends the last span when fewer than
// gap frames of quiet came between. At 44100 Hz and 0.03 s, gap is 1323: 1000 quiet frames merge
// two sounds, while 1400 split them.
std::vector<Span> Sounds(const Recording& recording, float threshold, double gapSeconds) {
    const size_t gap = static_cast<size_t>(gapSeconds * recording.rate);
    std::vector<Span> spans;
    for (size_t i = 0; i < recording.left.size(); ++i) {
        if (std::fabs(recording.left[i]) < threshold && std::fabs(recording.right[i]) < threshold) continue;
        if (!spans.empty() && i - spans.back().to < gap)
            spans.back().to = i + 1;
        else
            spans.push_back({i, i + 1});
    }
    return spans;
}

double Wait(int milliseconds) {
    auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// An empty span gives 0 rather than dividing by zero.
double Rms(const std::vector<float>& side, Span span) {
    double sum = 0;
    for (size_t i = span.from; i < span.to; ++i) sum += static_cast<double>(side[i]) * side[i];
    return span.to > span.from ? std::sqrt(sum / static_cast<double>(span.to - span.from)) : 0;
}

// Counts rising crossings, from negative to non-negative. Between the first and last crossing lie
// crossings - 1 whole cycles. Example: 45 crossings of a 440 Hz tone span 4410 frames at 44100, so
// 44 × 44100 / 4410 = 440. Fewer than two crossings give 0.
double Frequency(const std::vector<float>& side, Span span, int rate) {
    size_t first = 0, last = 0;
    int crossings = 0;
    for (size_t i = span.from + 1; i < span.to; ++i) {
        if (side[i - 1] < 0 && side[i] >= 0) {
            if (crossings++ == 0) first = i;
            last = i;
        }
    }
    return crossings > 1 ? (crossings - 1) * static_cast<double>(rate) / static_cast<double>(last - first) : 0;
}

}  // namespace audiotest
