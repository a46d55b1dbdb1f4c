// Hashes that tell runs apart without keeping them: the fingerprint of a run's input, which
// stays the same when only its header (the player's identity, name or claimed score) is
// rewritten, and the hash of an upload's bytes as they came.
#pragma once

#include <string>
#include <string_view>

#include "replay/Recording.h"

namespace scoreserver {

// BLAKE2b-256 of every update's clock, render count and event count and of every field of every
// event, each fed as a fixed-width little-endian value; 64 lowercase hex digits.
std::string RunFingerprint(const replay::Recording& recording);

// BLAKE2b-256 of the bytes; 64 lowercase hex digits.
std::string BytesHash(std::string_view bytes);

}  // namespace scoreserver
