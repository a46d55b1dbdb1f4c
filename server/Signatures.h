// Players' signatures: a request may carry the player's Ed25519 public key and a detached
// signature of a message made of a context line and the request's body, in the headers
// X-Orvanel-Key and X-Orvanel-Signature (hex digits, either case). A key bound to an identity
// is the only one whose requests may change that identity's name, scores and runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scoreserver {

// What the signed message starts with, so that a signature of one kind of request is never
// taken for another.
inline constexpr std::string_view kRunContext = "orvanel-run\n";
inline constexpr std::string_view kClaimContext = "orvanel-claim\n";

inline constexpr size_t kPublicKeyBytes = 32;
inline constexpr size_t kSignatureBytes = 64;

// The two headers as the request carried them.
struct SignatureHeaders {
    std::optional<std::string> key;
    std::optional<std::string> signature;
};
SignatureHeaders SignatureHeadersOf(std::string_view head);

struct Signature {
    enum class Kind { Unsigned, Valid, Refused };
    Kind kind = Kind::Unsigned;
    std::string key;     // Valid: the public key, as 64 lowercase hex digits
    std::string reason;  // Refused: why, in one line for the client
};

// Unsigned when neither header is there; Valid when both are and the signature verifies over
// context followed by body; Refused otherwise (one header alone, bad hex, wrong length, a
// signature that does not verify).
Signature CheckSignature(const SignatureHeaders& headers, std::string_view context, std::string_view body);

// Exactly `bytes` bytes written as 2 * bytes hex digits of either case; nullopt otherwise.
std::optional<std::vector<unsigned char>> FromHex(std::string_view hex, size_t bytes);

}  // namespace scoreserver
