// Plays what the verifier accepts: the input is a replay body (a u16 update count, then the
// inflated body: start block, clocks, renders, input, sizes, hashes), wrapped in a file of this
// game's version and read by the file's reader; whatever it accepts is played without a window as
// the verifier plays it, start block and input included, so the sanitizers see every start value
// and event the reader lets through. Crafted state hashes rarely match: a run plays up to its
// first one, at update 600, which is as far as a verifier plays it.
#include <cstdint>
#include <span>
#include <vector>

#include "WrappedBody.h"
#include "kit/Ports.h"
#include "replay/Playback.h"
#include "replay/ReplayFile.h"
#include "replay/ReplayScreens.h"
#include "runtime/Error.h"

namespace {

// Few enough that an input plays in milliseconds.
constexpr replay::Limits kLimits{.updates = 4000, .renders = 20000, .events = 20000};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size < 3) return 0;
    std::span<const std::uint8_t> input(data, size);
    // The top two bits of the count pick the difficulty, so every one is reached.
    std::uint32_t count = data[0] | data[1] << 8;
    int difficulty = 1 + static_cast<int>(count >> 14) % 3;
    replay::Decoded decoded = replay::Decode(
        fuzzing::WrappedBody(count & 0x3FFF, input.subspan(2), {.gameVersion = ORV_VERSION, .difficulty = difficulty}),
        kLimits);
    if (!decoded.recording) return 0;

    rt::QuietPrinting quiet;
    yorv::Ports kept = yorv::InstalledPorts();
    yorv::InstallPorts({});
    {
        replay::Playback playback(std::move(*decoded.recording));
        if (playback.Begin()) {
            replay::ReplayScreens screens(30);
            while (playback.Step(screens)) {
            }
        }
    }
    yorv::InstallPorts(kept);
    return 0;
}
