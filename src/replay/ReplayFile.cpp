#include "replay/ReplayFile.h"

namespace replay {

std::vector<std::uint8_t> Encode(const Recording&) { return {}; }

Decoded Decode(std::span<const std::uint8_t>, const Limits&) { return {std::nullopt, "not a replay"}; }

DecodedHeader DecodeHeader(std::span<const std::uint8_t>, const Limits&) { return {std::nullopt, 0, "not a replay"}; }

}  // namespace replay
