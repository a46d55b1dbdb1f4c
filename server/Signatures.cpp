/*
 * Turns a request's two signature headers into a Signature. Each header is decoded from hex to its
 * fixed size, then libsodium's Ed25519 detached check runs over the context line followed by the
 * body. A valid key is given back as lowercase hex whatever case the header used, so keys compare
 * as plain strings.
 */
#include "Signatures.h"

#include <sodium.h>

#include "RequestHead.h"

namespace scoreserver {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// sodium_bin2hex writes a terminating NUL, so the buffer holds 2n+1 characters and the last one is
// dropped. For example, a 32-byte key gives 64 lowercase digits.
std::string LowerHex(const std::vector<unsigned char>& bytes) {
    std::string hex(2 * bytes.size() + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
    hex.pop_back();  // the terminator
    return hex;
}

Signature Refused(std::string reason) { return {Signature::Kind::Refused, {}, std::move(reason)}; }

}  // namespace

SignatureHeaders SignatureHeadersOf(std::string_view head) {
    SignatureHeaders headers;
    if (std::optional<std::string_view> key = HeaderValue(head, "X-Orvanel-Key")) headers.key = std::string(*key);
    if (std::optional<std::string_view> signature = HeaderValue(head, "X-Orvanel-Signature"))
        headers.signature = std::string(*signature);
    return headers;
}

// The length is checked before any digit: 64 digits for a 32-byte key, 128 for a 64-byte
// signature.
std::optional<std::vector<unsigned char>> FromHex(std::string_view hex, size_t bytes) {
    if (hex.size() != 2 * bytes) return std::nullopt;
    std::vector<unsigned char> out(bytes);
    for (size_t i = 0; i < bytes; ++i) {
        int high = HexDigit(hex[2 * i]), low = HexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return out;
}

Signature CheckSignature(const SignatureHeaders& headers, std::string_view context, std::string_view body) {
    // Presence is checked before format, so one header alone is refused with a message naming the
    // missing one, whatever the other holds.
    if (!headers.key && !headers.signature) return {};
    if (!headers.key) return Refused("X-Orvanel-Signature without X-Orvanel-Key");
    if (!headers.signature) return Refused("X-Orvanel-Key without X-Orvanel-Signature");
    std::optional<std::vector<unsigned char>> key = FromHex(*headers.key, kPublicKeyBytes);
    if (!key) return Refused("X-Orvanel-Key is not 64 hex digits");
    std::optional<std::vector<unsigned char>> signature = FromHex(*headers.signature, kSignatureBytes);
    if (!signature) return Refused("X-Orvanel-Signature is not 128 hex digits");
    // Safe to call from every thread; it only prepares libsodium once.
    static const bool ready = sodium_init() >= 0;
    // A failed sodium_init is remembered in the static, so every later signed request is refused
    // the same way.
    if (!ready) return Refused("signatures cannot be checked on this server");
    std::string message;
    message.reserve(context.size() + body.size());
    message.append(context).append(body);
    if (crypto_sign_verify_detached(signature->data(), reinterpret_cast<const unsigned char*>(message.data()),
                                    message.size(), key->data()) != 0)
        return Refused("the signature does not verify with the key");
    return {Signature::Kind::Valid, LowerHex(*key), {}};
}

}  // namespace scoreserver
