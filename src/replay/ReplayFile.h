// The replay file: a recorded run as bytes and back. A fixed little-endian header (magic, format
// version, game version, difficulty, identity, name, clock seed, claimed score, update count),
// a deflate-compressed body holding the start state and the per-update streams column by column,
// and a CRC-32 of everything before it. Reading refuses anything damaged or beyond the limits
// before it allocates for it, so a hostile file costs little.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "replay/Recording.h"

namespace replay {

inline constexpr std::uint16_t kFormatVersion = 1;

// What a reader accepts.
struct Limits {
    std::size_t fileBytes = 4u << 20;      // the whole file
    std::size_t bodyBytes = 32u << 20;     // the body once inflated
    std::uint32_t updates = 2 * 3600 * 60;  // two hours of play at 60 updates a second
    std::uint32_t eventsPerUpdate = 1024;
    std::size_t startBytes = 64u << 10;
};

std::vector<std::uint8_t> Encode(const Recording& recording);

struct Decoded {
    std::optional<Recording> recording;  // set when the file was read whole
    std::string error;                   // why not, for people: "truncated header", ...
};
Decoded Decode(std::span<const std::uint8_t> bytes, const Limits& limits = {});

// The header alone (checksum checked, body not inflated): enough to file a run by player and
// difficulty without playing it.
struct DecodedHeader {
    std::optional<Header> header;
    std::uint32_t updates = 0;
    std::string error;
};
DecodedHeader DecodeHeader(std::span<const std::uint8_t> bytes, const Limits& limits = {});

}  // namespace replay
