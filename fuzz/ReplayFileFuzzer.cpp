// Feeds arbitrary files to the replay reader: it answers with a recording or a reason, never
// both, the header reader accepts whatever the whole reader does, and a recording read back is
// written and read again unchanged. An input starting with byte 0 is a body instead (a u16 update
// count, then the inflated body): it is wrapped in a sound header, stored deflate blocks and a
// matching checksum, so the body's reader is reached past the checksum.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "replay/ReplayFile.h"

namespace {

void Put(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutText(std::vector<std::uint8_t>& out, std::string_view text) {
    out.push_back(static_cast<std::uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

std::vector<std::uint8_t> Wrapped(std::uint32_t updates, std::span<const std::uint8_t> body) {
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
    PutText(file, "1.0.0");
    file.push_back(2);
    Put(file, 20261213, 4);
    Put(file, 123456789, 4);
    PutText(file, "Ada");
    Put(file, 1000, 4);
    Put(file, 500, 4);
    Put(file, 3, 4);
    file.push_back(1);
    Put(file, updates, 4);
    Put(file, static_cast<std::uint32_t>(body.size()), 4);
    Put(file, static_cast<std::uint32_t>(stored.size()), 4);
    file.insert(file.end(), stored.begin(), stored.end());
    Put(file, static_cast<std::uint32_t>(crc32_z(0, file.data(), file.size())), 4);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::span<const std::uint8_t> input(data, size);
    std::vector<std::uint8_t> file;
    if (size >= 3 && data[0] == 0)
        file = Wrapped(data[1] | data[2] << 8, input.subspan(3));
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
