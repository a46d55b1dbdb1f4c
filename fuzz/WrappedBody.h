// An inflated replay body in a file the reader takes past its checksum: a sound header of the
// given game version and difficulty, the body in stored deflate blocks, and the CRC-32 of it all.
// The fuzz targets use it to reach the body's reader with arbitrary bodies.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "replay/ReplayFile.h"

namespace fuzzing {

inline void Put(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void PutText(std::vector<std::uint8_t>& out, std::string_view text) {
    out.push_back(static_cast<std::uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

struct WrappedHeader {
    std::string_view gameVersion;
    int difficulty = 2;
    std::int32_t clockSeed = 0, score = 0, awards = 0;
    std::uint8_t endReason = 0;
};

inline std::vector<std::uint8_t> WrappedBody(std::uint32_t updates, std::span<const std::uint8_t> body,
                                             const WrappedHeader& header) {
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
    PutText(file, header.gameVersion);
    file.push_back(static_cast<std::uint8_t>(header.difficulty));
    Put(file, 20261213, 4);
    Put(file, 123456789, 4);
    PutText(file, "Ada");
    Put(file, static_cast<std::uint32_t>(header.clockSeed), 4);
    Put(file, static_cast<std::uint32_t>(header.score), 4);
    Put(file, static_cast<std::uint32_t>(header.awards), 4);
    file.push_back(header.endReason);
    Put(file, updates, 4);
    Put(file, static_cast<std::uint32_t>(body.size()), 4);
    Put(file, static_cast<std::uint32_t>(stored.size()), 4);
    file.insert(file.end(), stored.begin(), stored.end());
    Put(file, static_cast<std::uint32_t>(crc32_z(0, file.data(), file.size())), 4);
    return file;
}

}  // namespace fuzzing
