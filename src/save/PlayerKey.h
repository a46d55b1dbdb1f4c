// The player's signing key: an Ed25519 key pair kept beside the save record, which proves to the
// score server that claims and runs come from the one who played them. The file holds the line
// "orvanel-key 1" and the 32-byte seed as 64 lowercase hex digits; it is made once, mode 0600,
// and never replaced: a damaged one would otherwise lose the binding the server keeps for it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace yorv {

inline constexpr std::string_view kKeyFileFirstLine = "orvanel-key 1";
// What a signed upload's signature covers before the replay's bytes.
inline constexpr std::string_view kRunSignatureContext = "orvanel-run\n";
// What a signed claim's signature covers before the claim's body.
inline constexpr std::string_view kClaimSignatureContext = "orvanel-claim\n";

// "<record file>.key".
std::string PlayerKeyFile(const std::string& recordFile);

class PlayerKey {
public:
    static constexpr std::size_t kSeedBytes = 32;
    static constexpr std::size_t kPublicKeyBytes = 32;
    static constexpr std::size_t kSecretKeyBytes = 64;

    // The key kept in file, made there first when nothing is at that place. None, after one line
    // on standard error, when the file cannot be read or made or is malformed; it is left as it is.
    static std::optional<PlayerKey> ForFile(const std::string& file);

    PlayerKey(const PlayerKey& other) = default;
    PlayerKey& operator=(const PlayerKey& other) = default;
    ~PlayerKey();

    // 64 lowercase hex digits.
    std::string PublicKeyHex() const;
    // The detached signature of context followed by message, as 128 lowercase hex digits.
    std::string SignHex(std::string_view context, std::span<const std::uint8_t> message) const;

private:
    PlayerKey() = default;
    // Only after the library's initialisation, which ForFile does.
    static PlayerKey FromSeed(std::span<const std::uint8_t, kSeedBytes> seed);

    std::array<std::uint8_t, kSecretKeyBytes> secret_{};
    std::array<std::uint8_t, kPublicKeyBytes> public_{};
};

// The file text holding a seed.
std::string KeyFileText(std::span<const std::uint8_t, PlayerKey::kSeedBytes> seed);
// The seed a key file's text holds; none unless it is exactly KeyFileText of one.
std::optional<std::array<std::uint8_t, PlayerKey::kSeedBytes>> ReadKeyFileText(std::string_view text);

}  // namespace yorv
