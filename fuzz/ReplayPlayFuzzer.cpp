// Plays what the verifier accepts: the input is a replay body (a u16 update count, then the
// inflated body: start block, clocks, renders, input, sizes, hashes), wrapped in a file of this
// game's version and read by the file's reader; whatever it accepts is played without a window as
// the verifier plays it, start block and input included, so the sanitizers see every start value
// and event the reader lets through. Crafted state hashes rarely match: a run plays up to its
// first one, at update 600, which is as far as a verifier plays it.
#include <zlib.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "kit/Ports.h"
#include "replay/Playback.h"
#include "replay/ReplayFile.h"
#include "replay/ReplayScreens.h"
#include "runtime/Error.h"

namespace {

// Few enough that an input plays in milliseconds.
constexpr replay::Limits kLimits{.updates = 4000, .renders = 20000, .events = 20000};

void Put(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutText(std::vector<std::uint8_t>& out, std::string_view text) {
    out.push_back(static_cast<std::uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// The body in a file of this game with stored deflate blocks and a sound checksum.
std::vector<std::uint8_t> Wrapped(std::uint32_t updates, int difficulty, std::span<const std::uint8_t> body) {
    std::vector<std::uint8_t> stored;
    std::size_t at = 0;
    do {
        std::size_t length = std::min<std::size_t>(body.size() - at, 0xFFFF);
        stored.push_back(at + length == body.size() ? 1 : 0);
        Put(stored, static_cast<std::uint32_t>(length), 2);
        Put(stored, static_cast<std::uint32_t>(~length & 0xFFFF), 2);
        stored.insert(stored.end(), body.begin() + at, body.begin() + at + length);
        at += length;
    } while (at < body.size());
    std::vector<std::uint8_t> file = {'O', 'R', 'V', 'R', 'E', 'P', 'L', 'Y'};
    Put(file, replay::kFormatVersion, 2);
    PutText(file, ORV_VERSION);
    file.push_back(static_cast<std::uint8_t>(difficulty));
    Put(file, 20261213, 4);
    Put(file, 123456789, 4);
    PutText(file, "Ada");
    Put(file, 0, 4);
    Put(file, 0, 4);
    Put(file, 0, 4);
    file.push_back(0);
    Put(file, updates, 4);
    Put(file, static_cast<std::uint32_t>(body.size()), 4);
    Put(file, static_cast<std::uint32_t>(stored.size()), 4);
    file.insert(file.end(), stored.begin(), stored.end());
    Put(file, static_cast<std::uint32_t>(crc32_z(0, file.data(), file.size())), 4);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size < 3) return 0;
    std::span<const std::uint8_t> input(data, size);
    // The top two bits of the count pick the difficulty, so every one is reached.
    std::uint32_t count = data[0] | data[1] << 8;
    int difficulty = 1 + static_cast<int>(count >> 14) % 3;
    replay::Decoded decoded = replay::Decode(Wrapped(count & 0x3FFF, difficulty, input.subspan(2)), kLimits);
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
