/*
 * Hashes a run's recorded input, and an upload's raw bytes, with libsodium's unkeyed generichash
 * (BLAKE2b) at 32 bytes, written as hex. Feed wraps one streaming hash state: the constructor
 * initialises it, Word and its wrappers feed four bytes at a time, and Finish produces the digest.
 * RunFingerprint drives one Feed through the recording's four lengths, then the per-update values,
 * then every event field in a fixed order.
 */
#include "RunFingerprint.h"

#include <sodium.h>

#include <array>
#include <bit>
#include <cstdint>

namespace scoreserver {

namespace {

constexpr size_t kHashBytes = 32;

// The buffer holds 64 digits plus the terminating NUL that sodium_bin2hex writes; the returned
// string stops at that NUL.
std::string Hex(const std::array<unsigned char, kHashBytes>& hash) {
    std::array<char, 2 * kHashBytes + 1> text{};
    sodium_bin2hex(text.data(), text.size(), hash.data(), hash.size());
    return text.data();
}

// Every value goes in as four little-endian bytes, whatever type the recording keeps it in, so
// the fingerprint of a run never changes with the recording's layout in memory.
class Feed {
public:
    Feed() { crypto_generichash_init(&state_, nullptr, 0, kHashBytes); }

    // Low byte first: 0x01020304 feeds 04 03 02 01.
    void Word(std::uint32_t value) {
        const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                        static_cast<unsigned char>(value >> 16),
                                        static_cast<unsigned char>(value >> 24)};
        crypto_generichash_update(&state_, bytes, sizeof bytes);
    }
    // Only the low 32 bits are fed: -1 feeds FF FF FF FF.
    void Signed(std::int64_t value) { Word(static_cast<std::uint32_t>(value)); }
    // The float's exact bit pattern is fed, so 0.0 and -0.0 give different words.
    void Real(float value) { Word(std::bit_cast<std::uint32_t>(value)); }

    std::string Finish() {
        std::array<unsigned char, kHashBytes> hash{};
        crypto_generichash_final(&state_, hash.data(), hash.size());
        return Hex(hash);
    }

private:
    crypto_generichash_state state_{};
};

}  // namespace

std::string RunFingerprint(const replay::Recording& recording) {
    Feed feed;
    // The lengths first, so that no two different runs feed the same sequence of words.
    feed.Word(static_cast<std::uint32_t>(recording.clocks.size()));
    feed.Word(static_cast<std::uint32_t>(recording.renders.size()));
    feed.Word(static_cast<std::uint32_t>(recording.eventCounts.size()));
    feed.Word(static_cast<std::uint32_t>(recording.events.size()));
    for (auto clock : recording.clocks) feed.Signed(clock);
    for (auto renders : recording.renders) feed.Signed(renders);
    for (auto count : recording.eventCounts) feed.Signed(count);
    // Per event: kind, event, data, x, y, every element of joyX, joyY and joyZ in turn, then each
    // button as word 1 or 0.
    for (const replay::InputEvent& event : recording.events) {
        feed.Word(static_cast<std::uint32_t>(event.kind));
        feed.Signed(event.event);
        feed.Signed(event.data);
        feed.Real(event.x);
        feed.Real(event.y);
        for (const auto* axes : {&event.joystick.joyX, &event.joystick.joyY, &event.joystick.joyZ})
            for (float axis : *axes) feed.Real(axis);
        for (bool pressed : event.joystick.buttons) feed.Word(pressed ? 1 : 0);
    }
    return feed.Finish();
}

// One-shot hash of the bytes as they are, with no length words in front of them.
std::string BytesHash(std::string_view bytes) {
    std::array<unsigned char, kHashBytes> hash{};
    crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                       nullptr, 0);
    return Hex(hash);
}

}  // namespace scoreserver
