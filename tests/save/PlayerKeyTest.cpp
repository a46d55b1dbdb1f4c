// The player's key file: made once with the stated text and mode, read back at every later start,
// and never replaced, written through a link or trusted when it is damaged.
#include "save/PlayerKey.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "GameRun.h"
#include "io/Files.h"
#include "save/ScoreExchange.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
using yorv::PlayerKey;

// Decodes hex with libsodium and trims the buffer to the number of bytes actually decoded; a
// decoding failure counts as a test failure.
std::vector<unsigned char> Unhex(const std::string& hex) {
    std::vector<unsigned char> bytes(hex.size() / 2);
    size_t length = 0;
    EXPECT_EQ(sodium_hex2bin(bytes.data(), bytes.size(), hex.data(), hex.size(), nullptr, &length, nullptr), 0);
    bytes.resize(length);
    return bytes;
}

class PlayerKeyTest : public testing::Test {
protected:
    // sodium_init returns 0 or 1 on success and a negative value on failure.
    void SetUp() override { ASSERT_GE(sodium_init(), 0); }
    fs::path File() const { return dir / "game.state.key"; }
    TempDir dir;
};

TEST_F(PlayerKeyTest, MadeAtFirstNeedThenReadAtEveryStart) {
    std::optional<PlayerKey> key = PlayerKey::ForFile(File());
    ASSERT_TRUE(key.has_value());
    std::string text = ReadFile(File());
    // The file holds a version line followed by 64 lower-case hex digits, a 32-byte seed, each
    // line ending in a line feed.
    ASSERT_TRUE(std::regex_match(text, std::regex("orvanel-key 1\n[0-9a-f]{64}\n"))) << text;
    struct stat info {};
    // lstat is used so that a link at the path would not pass as a regular file.
    ASSERT_EQ(lstat(File().c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Only the key file is left in the directory, with no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);  // nothing left over

    // The public key is the seed's, as libsodium derives it.
    std::vector<unsigned char> seed = Unhex(text.substr(14, 64));
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    // Derives the pair from the stored seed as the check of the key's public half.
    crypto_sign_seed_keypair(publicKey, secretKey, seed.data());
    EXPECT_EQ(Unhex(key->PublicKeyHex()), std::vector<unsigned char>(publicKey, publicKey + sizeof publicKey));

    // Reading the key again returns the same public key and leaves the file's text unchanged.
    std::optional<PlayerKey> again = PlayerKey::ForFile(File());
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->PublicKeyHex(), key->PublicKeyHex());
    EXPECT_EQ(ReadFile(File()), text);

    // Signatures cover the context and the message, and nothing else verifies.
    const std::vector<std::uint8_t> message = {'G', 'a', 'm', 'e', 0, 0xFF};
    std::string signature = again->SignHex(yorv::kClaimSignatureContext, message);
    // 128 hex digits hold a 64-byte signature.
    ASSERT_TRUE(std::regex_match(signature, std::regex("[0-9a-f]{128}")));
    // The signed bytes are the claim context line followed by the message; the run context line or
    // the bare message must not verify.
    std::string signedText = "orvanel-claim\n" + std::string(message.begin(), message.end());
    auto verifies = [&](const std::string& bytes) {
        return crypto_sign_verify_detached(Unhex(signature).data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                           bytes.size(), publicKey) == 0;
    };
    EXPECT_TRUE(verifies(signedText));
    EXPECT_FALSE(verifies("orvanel-run\n" + std::string(message.begin(), message.end())));
    EXPECT_FALSE(verifies(std::string(message.begin(), message.end())));
}

// For each damaged file, ForFile returns nothing, writes exactly one line to standard error naming
// the path, and leaves the content as it was. The format is strict: upper-case digits, carriage
// returns, a missing last line feed or an extra line are all rejected, as is a file of 1 MiB.
TEST_F(PlayerKeyTest, DamagedKeyIsReportedInOneLineAndLeftAsItIs) {
    const std::string digits(64, 'a');
    const std::pair<const char*, std::string> files[] = {
        {"empty", ""},
        {"first line only", "orvanel-key 1\n"},
        {"other version", "orvanel-key 2\n" + digits + "\n"},
        {"upper-case digits", "orvanel-key 1\n" + std::string(64, 'A') + "\n"},
        {"short seed", "orvanel-key 1\n" + digits.substr(1) + "\n"},
        {"long seed", "orvanel-key 1\n" + digits + "a\n"},
        {"no last line feed", "orvanel-key 1\n" + digits},
        {"a line more", "orvanel-key 1\n" + digits + "\n\n"},
        {"carriage returns", "orvanel-key 1\r\n" + digits + "\r\n"},
        {"not hex", "orvanel-key 1\n" + std::string(63, 'a') + "g\n"},
        {"huge", std::string(1 << 20, 'a')},
    };
    for (const auto& [name, content] : files) {
        WriteFile(File(), content);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(PlayerKey::ForFile(File()).has_value()) << name;
        std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find(File().string()), std::string::npos) << name << ": " << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << name << ": " << errors;
        EXPECT_TRUE(ReadFile(File()) == content) << name;
    }

    // A directory at the key's path is also reported and left in place.
    fs::remove(File());
    fs::create_directory(File());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PlayerKey::ForFile(File()).has_value());
    EXPECT_NE(testing::internal::GetCapturedStderr().find(File().string()), std::string::npos);
    EXPECT_TRUE(fs::is_directory(File()));
}

// A dangling link at the key's path is refused: nothing is created at its target, the link stays,
// and no other file appears.
TEST_F(PlayerKeyTest, LinkAtItsPlaceIsNotWrittenThrough) {
    fs::path target = dir / "elsewhere";
    fs::create_symlink(target, File());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PlayerKey::ForFile(File()).has_value());
    EXPECT_NE(testing::internal::GetCapturedStderr().find(File().string()), std::string::npos);
    // symlink_status does not follow links, so this checks that nothing at all exists at the
    // target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    EXPECT_TRUE(fs::is_symlink(File()));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST_F(PlayerKeyTest, KeyLivesBesideTheChosenRecord) {
    fs::path record = dir / "profiles" / "mine.state";
    // Choosing the record puts the key file at the record's path plus ".key"; the key Exchange
    // makes there is the one ForFile later reads back.
    io::SetStateFile(record.string());
    const PlayerKey* key = yorv::Exchange().Key();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(yorv::PlayerKeyFile(record.string()), record.string() + ".key");
    EXPECT_TRUE(fs::is_regular_file(dir / "profiles" / "mine.state.key"));
    EXPECT_EQ(PlayerKey::ForFile(record.string() + ".key")->PublicKeyHex(), key->PublicKeyHex());
}

}  // namespace
