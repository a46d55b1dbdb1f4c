/*
 * Tests ReadMappingFile, which returns a gamepad mapping file's text and reports any problem
 * through its out parameter. Each test gets its own folder under the temporary directory, named by
 * process id and removed afterwards. A missing file gives empty text and no problem, since the
 * file is optional. A fifo, a folder, a link to a device and a file one byte over
 * kMaxMappingFileBytes each give empty text with a problem.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/glfw/GamepadMappings.h"

namespace {

class MappingFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("orv-mappings-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Path(const char* name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

TEST_F(MappingFileTest, ReadsAPlainFileAndPassesOverAMissingOne) {
    const std::string line = "03000000de280000ff11000001000000,Test Pad,a:b0,b:b1,platform:Linux,\n";
    std::ofstream(Path("db.txt")) << line;
    std::string problem;
    EXPECT_EQ(host::ReadMappingFile(Path("db.txt"), problem), line);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(host::ReadMappingFile(Path("absent.txt"), problem), "");
    EXPECT_EQ(problem, "") << "the file is optional";
}

// Whatever sits under the name, the start neither hangs on it nor reads it without end.
TEST_F(MappingFileTest, RefusesWhatIsNoPlainFileOrTooLarge) {
    // Opening a fifo for reading blocks until a writer appears, and none ever does.
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(Path("folder"));
    // /dev/zero never ends, so reading it to the end would not stop.
    std::filesystem::create_symlink("/dev/zero", Path("device"));
    std::ofstream(Path("huge")).close();
    // resize_file sets the length without writing data, one byte over the limit.
    std::filesystem::resize_file(Path("huge"), host::kMaxMappingFileBytes + 1);
    for (const char* name : {"fifo", "folder", "device", "huge"}) {
        std::string problem;
        EXPECT_EQ(host::ReadMappingFile(Path(name), problem), "") << name;
        EXPECT_NE(problem, "") << name;
    }
}

}  // namespace
