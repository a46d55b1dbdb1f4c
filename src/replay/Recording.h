// A recorded run in memory: who played which difficulty with which game, the state the run began
// from, and per update everything the simulation reads from outside it (the clock, the renders
// between updates that move the camera, the input delivered before the update), with hashes of
// the run's state at intervals. ReplayFile turns it into the file's bytes and back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input/InputDevice.h"

namespace replay {

// Input as the host delivered it to the input device, in order.
enum class InputKind : std::uint8_t {
    Key = 1,       // InputDevice::KeyEvent(event, data)
    Mouse = 2,     // InputDevice::MouseEvent(event, data, x, y)
    Touch = 3,     // InputDevice::TouchEvent(event, data, x, y)
    Joystick = 4,  // InputDevice::JoystickEvent(data = port, joystick)
    KeyHit = 5,    // InputDevice::PutKeyHit(data)
};
inline constexpr int kLastInputKind = 5;

struct InputEvent {
    InputKind kind = InputKind::Key;
    std::int32_t event = 0;
    std::int32_t data = 0;
    float x = 0, y = 0;
    input::JoyState joystick{};  // Joystick only
};

// The window's size in device pixels from a render on; sizes hold until the next change.
struct SizeChange {
    std::uint32_t render = 0;  // renders counted from the start of the run
    std::int32_t width = 0, height = 0;
};

struct Header {
    std::string gameVersion;  // the recording game's version; a run verifies only with the same one
    int difficulty = 0;       // 1 Easy, 2 Normal, 3 Hard
    std::int32_t idA = 0;     // the player's identity: creation date YYYYMMDD
    std::int32_t idB = 0;     //   and creation time HHMMSS with three random digits
    std::string name;         // the player's name as the score tables show it (13 cells, UTF-8)
    std::int32_t clockSeed = 0;  // the clock value the run's random numbers were seeded with
    std::int32_t score = 0;      // the run's score and second figure as the game entered them
    std::int32_t awards = 0;
    int endReason = 0;           // how the run ended (game over, quit, out of time, ...)
};

struct Recording {
    Header header;
    // The state the run began from, written and read by the recorder (opaque to the file).
    std::vector<std::uint8_t> start;
    // Per update, in order: the clock the update read, the renders since the update before, and
    // how many of the events belong to it.
    std::vector<std::int32_t> clocks;
    std::vector<std::uint32_t> renders;
    std::vector<std::uint32_t> eventCounts;
    std::vector<InputEvent> events;
    std::vector<SizeChange> sizes;
    // The run's state hash after every kHashInterval-th update, and after the last.
    std::vector<std::uint64_t> hashes;

    std::size_t Updates() const { return clocks.size(); }
};

inline constexpr int kHashInterval = 600;  // every ten seconds of play

}  // namespace replay
