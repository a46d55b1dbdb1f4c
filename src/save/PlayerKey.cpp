/*
 * Loads the player's Ed25519 signing key from its file through libsodium, making the file the
 * first time, and signs texts with it. ForFile initialises the library and reads the file with a
 * size cap; when nothing is there it draws a random seed, writes it through CreateExclusively, and
 * reads again if that fails, since another process may have made the file. The file text is
 * written by KeyFileText and accepted by ReadKeyFileText only in exactly that form. Seeds, file
 * text and the secret key are wiped with sodium_memzero once done with.
 */
#include "save/PlayerKey.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "sys/Platform.h"

namespace yorv {

namespace {

// The public sizes must match the library's, since FromSeed and SignHex hand these arrays straight
// to it.
static_assert(PlayerKey::kSeedBytes == crypto_sign_SEEDBYTES);
static_assert(PlayerKey::kPublicKeyBytes == crypto_sign_PUBLICKEYBYTES);
static_assert(PlayerKey::kSecretKeyBytes == crypto_sign_SECRETKEYBYTES);

// Far above the 79 bytes of a key file: anything larger is no key and is not read in full.
constexpr std::size_t kMaxKeyFileBytes = 4096;

// Two lowercase digits per byte, high half first: 0x3A becomes "3a".
std::string Hex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

// Only lowercase is accepted, so a file with "3A" fails to read; -1 marks any other character.
int LowerHexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // A write may take fewer bytes than asked; the loop goes on from where it stopped, retries
        // an interrupted call and stops on an error or a zero count.
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Writes text to a new file of a unique name beside path and links it to path, so that the key
// appears complete or not at all, and never over or through anything already there. "" when
// made, else why not.
std::string CreateExclusively(const std::string& path, std::string_view text) {
    std::string problem = sys::MakeFolders(std::filesystem::path(path).parent_path().string(), 0700);
    if (!problem.empty()) return problem;
    // mkostemp replaces the six X's in place, so the name is a writable, NUL-terminated copy of
    // path plus the suffix.
    std::vector<char> name(path.begin(), path.end());
    for (char c : std::string_view(".new-XXXXXX")) name.push_back(c);
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);  // mode 0600
    if (fd < 0) return std::strerror(errno);
    // fsync runs before the link, so the content reaches the disk before path exists; errno is
    // saved before close can overwrite it.
    bool written = WriteAll(fd, text) && fsync(fd) == 0;
    int writeError = errno;
    bool closed = close(fd) == 0;
    if (!written || !closed) {
        unlink(name.data());
        return std::strerror(written ? errno : writeError);
    }
    // link() neither replaces nor follows what is at path.
    int linked = link(name.data(), path.c_str());
    int linkError = errno;
    // The temporary name goes in every case; on success path keeps the file through its own link.
    unlink(name.data());
    if (linked != 0) return linkError == EEXIST ? "something else is already at that place" : std::strerror(linkError);
    return {};
}

void Report(const std::string& file, const std::string& problem) {
    std::fprintf(stderr, "orvanel: cannot use the player's key %s (%s); scores and runs go unsigned\n", file.c_str(),
                 problem.c_str());
}

}  // namespace

std::string PlayerKeyFile(const std::string& recordFile) { return recordFile + ".key"; }

// Exactly 79 bytes: the 13-byte first line, a newline, 64 digits for the 32-byte seed and a final
// newline.
std::string KeyFileText(std::span<const std::uint8_t, PlayerKey::kSeedBytes> seed) {
    return std::string(kKeyFileFirstLine) + "\n" + Hex(seed) + "\n";
}

std::optional<std::array<std::uint8_t, PlayerKey::kSeedBytes>> ReadKeyFileText(std::string_view text) {
    std::string firstLine = std::string(kKeyFileFirstLine) + "\n";
    // The length must be exactly 79 bytes, so an extra newline or a carriage return makes the text
    // no key.
    if (text.size() != firstLine.size() + 2 * PlayerKey::kSeedBytes + 1 || !text.starts_with(firstLine) ||
        !text.ends_with('\n'))
        return std::nullopt;
    std::string_view digits = text.substr(firstLine.size(), 2 * PlayerKey::kSeedBytes);
    std::array<std::uint8_t, PlayerKey::kSeedBytes> seed{};
    for (std::size_t i = 0; i < seed.size(); ++i) {
        int high = LowerHexDigit(digits[2 * i]);
        int low = LowerHexDigit(digits[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        seed[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return seed;
}

std::optional<PlayerKey> PlayerKey::ForFile(const std::string& file) {
    if (sodium_init() < 0) {
        Report(file, "no cryptography library");
        return std::nullopt;
    }
    sys::FileRead read = sys::ReadRegularFile(file, kMaxKeyFileBytes);
    // Only a missing file is created; a present but unreadable or malformed file is reported and
    // left in place.
    if (read.result == sys::FileRead::Result::Missing) {
        std::array<std::uint8_t, kSeedBytes> seed{};
        randombytes_buf(seed.data(), seed.size());
        std::string text = KeyFileText(seed);
        std::string problem = CreateExclusively(file, text);
        // The text holding the seed is wiped whether or not the write succeeded.
        sodium_memzero(text.data(), text.size());
        if (problem.empty()) {
            PlayerKey key = FromSeed(seed);
            sodium_memzero(seed.data(), seed.size());
            return key;
        }
        sodium_memzero(seed.data(), seed.size());
        // Another process of the game may have made it in the meantime.
        read = sys::ReadRegularFile(file, kMaxKeyFileBytes);
        // When the file is still missing, the creation problem is what gets reported.
        if (read.result == sys::FileRead::Result::Missing) read.problem = problem;
    }
    if (read.result != sys::FileRead::Result::Read) {
        Report(file, read.problem.empty() ? "not made" : read.problem);
        return std::nullopt;
    }
    std::optional<std::array<std::uint8_t, kSeedBytes>> seed = ReadKeyFileText(read.bytes);
    sodium_memzero(read.bytes.data(), read.bytes.size());
    if (!seed) {
        Report(file, "not a key file of this game");
        return std::nullopt;
    }
    PlayerKey key = FromSeed(*seed);
    sodium_memzero(seed->data(), seed->size());
    return key;
}

PlayerKey PlayerKey::FromSeed(std::span<const std::uint8_t, kSeedBytes> seed) {
    PlayerKey key;
    crypto_sign_seed_keypair(key.public_.data(), key.secret_.data(), seed.data());
    return key;
}

PlayerKey::~PlayerKey() { sodium_memzero(secret_.data(), secret_.size()); }

std::string PlayerKey::PublicKeyHex() const { return Hex(public_); }

std::string PlayerKey::SignHex(std::string_view context, std::span<const std::uint8_t> message) const {
    // Context and message are signed as one buffer, so the same message under two contexts gets
    // different signatures.
    std::vector<std::uint8_t> signedBytes(context.begin(), context.end());
    signedBytes.insert(signedBytes.end(), message.begin(), message.end());
    std::array<std::uint8_t, crypto_sign_BYTES> signature{};
    // A detached signature is crypto_sign_BYTES (64) bytes, hence 128 hex digits.
    crypto_sign_detached(signature.data(), nullptr, signedBytes.data(), signedBytes.size(), secret_.data());
    return Hex(signature);
}

}  // namespace yorv
