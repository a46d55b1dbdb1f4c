// Feeds arbitrary files to the replay reader: it answers with a recording or a reason, never
// both, the header reader accepts whatever the whole reader does, and a recording read back is
// written and read again unchanged. An input starting with byte 0 is a body instead (a u16 update
// count, then the inflated body): it is wrapped in a sound header, stored deflate blocks and a
// matching checksum, so the body's reader is reached past the checksum.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "WrappedBody.h"
#include "replay/ReplayFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::span<const std::uint8_t> input(data, size);
    std::vector<std::uint8_t> file;
    if (size >= 3 && data[0] == 0)
        file = fuzzing::WrappedBody(data[1] | data[2] << 8, input.subspan(3),
                                    {.gameVersion = "1.0.0", .clockSeed = 1000, .score = 500, .awards = 3, .endReason = 1});
    else
        file.assign(input.begin(), input.end());
    replay::Decoded decoded = replay::Decode(file);
    if (decoded.recording.has_value() == !decoded.error.empty()) std::abort();
    replay::DecodedHeader header = replay::DecodeHeader(file);
    if (decoded.recording && !header.header) std::abort();
    if (decoded.recording) {
        std::vector<std::uint8_t> again = replay::Encode(*decoded.recording);
        replay::Decoded reread = replay::Decode(again);
        if (!reread.recording || replay::Encode(*reread.recording) != again) std::abort();
    }
    return 0;
}
