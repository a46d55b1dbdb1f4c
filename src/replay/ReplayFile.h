// The replay file: a recorded run as bytes and back. A fixed little-endian header (magic, format
// version, game version, difficulty, identity, name, clock seed, claimed score, update count,
// the body's sizes), a deflate-compressed body holding the start state and the per-update streams
// column by column, and a CRC-32 of everything before it. Reading refuses anything damaged or
// beyond the limits before it allocates for it, so a hostile file costs little; a body is never
// inflated past the size it announces, which the limits bound.
//
// What a file must hold to be read, beyond its layout (README, "Replay files"):
// - difficulty 1 to 3, at least one update, a game version of printable ASCII, a UTF-8 name;
// - per update a clock of 0 to kMostClock, a render count and an event count; the events the
//   counts add up to;
// - events the input device takes: key down/up of a code in [0, kKeyCount), typed characters
//   that are Unicode scalar values but U+0000, mouse buttons in [-1, kKeyCount - 1) (-1 for a
//   move), fingers of the device, joystick ports in [0, kJoystickPorts), key hits of a code;
//   pointer positions within kMostPointer pixels of the window's corner, joystick axes in [-1, 1];
// - at most rendersPerUpdate renders in an update and renders in the run, at most
//   eventsPerUpdate events in an update and events in the run (Limits);
// - size changes at non-decreasing renders no later than the run's last, at most one more than
//   the renders, sides of at most kMostWindowSide;
// - one state hash per kHashInterval updates begun: ceil(updates / kHashInterval).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "replay/Recording.h"

namespace replay {

// Format 2 stores each update's render count as a varint; format 1, which the reader still takes
// (runs of orvanel 1.0.0), as one byte.
inline constexpr std::uint16_t kFormatVersion = 2;
inline constexpr std::uint16_t kOldestFormatVersion = 1;
// Encode keeps at most this much of the header's strings, whole characters.
inline constexpr std::size_t kMostGameVersionBytes = 32;
inline constexpr std::size_t kMostNameBytes = 64;

// What the host can deliver, and the game therefore must take without harm: pointer positions
// in device pixels (screens and windows are smaller; the game turns them into ints), window sides,
// and clock values (milliseconds since the game started, as floats below 2^31).
inline constexpr float kMostPointer = 65536;
inline constexpr std::int32_t kMostWindowSide = 65535;
inline constexpr std::int32_t kMostClock = 2147483520;

// What a reader accepts. The per-update limits are far beyond what play gives one update (a
// window without focus renders on while updates wait), so an honest run never meets them.
struct Limits {
    std::size_t fileBytes = 4u << 20;          // the whole file
    std::size_t bodyBytes = 32u << 20;         // the body once inflated
    std::uint32_t updates = 2 * 3600 * 60;     // two hours of play at 60 updates a second
    std::uint32_t rendersPerUpdate = 1u << 24;  // over three days at 60 renders a second
    std::uint32_t renders = 1u << 25;          // in the whole run: a verifier simulates every one
    std::uint32_t eventsPerUpdate = 1u << 20;
    std::uint32_t events = 1u << 20;           // in the whole run: its events take ~80 bytes each in memory
    std::size_t startBytes = 64u << 10;
};

// Writes the columns as they are: renders and eventCounts should be as long as clocks and the
// events as many as the counts add up to, or Decode refuses the file, as it refuses a recording
// that breaks the rules above. Decode reads back exactly what Encode wrote of any other.
std::vector<std::uint8_t> Encode(const Recording& recording);
// Whether a file can hold the event: those the input device takes (a key code it has, a character
// it queues, a finger or button it knows, finite positions and axes). The recorder keeps no other.
bool Storable(const InputEvent& event);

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

// The file with the player's identity zeroed (idA = idB = 0) and its checksum made right, for
// sharing a run without the identity that stands for its player; empty when the file cannot
// be read.
std::vector<std::uint8_t> WithoutIdentity(std::span<const std::uint8_t> file);

}  // namespace replay
