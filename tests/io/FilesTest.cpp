#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "GameRun.h"
#include "io/Files.h"

using rt::String;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Runs each test in a scratch current directory with its own executable folder.
class FilesTest : public testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.Path());
        io::SetAppDir(String::FromUtf8((dir_.Path() / "game").string()));
        std::filesystem::create_directories(dir_.Path() / "game" / "data" / "common");
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    TempDir dir_;
    std::filesystem::path previous_;
};

}  // namespace

TEST_F(FilesTest, VirtualPathsMapBesideTheExecutable) {
    std::string app = (dir_.Path() / "game").string();
    struct Case {
        const char* path;
        std::string expected;
    };
    const Case cases[] = {
        {"tavren://data/common/menu.png", app + "/data/common/menu.png"},
        {"tavren://internal/a.txt", app + "/internal/a.txt"},
        {"tavren://external/b", app + "/external/b"},
        {"tavren://elsewhere/a.txt", ""},
        {"TAVREN://data/x", "TAVREN://data/x"},
        {"relative/x.png", "relative/x.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(io::PathToFilePath(c.path).ToUtf8(), c.expected) << c.path;
}

TEST_F(FilesTest, FixDataPathAddsTheDataFolderToBareNames) {
    EXPECT_EQ(io::FixDataPath("common/menu.png").ToUtf8(), "tavren://data/common/menu.png");
    for (const char* kept : {"tavren://internal/x", "./x", "/x", "http://host/x"})
        EXPECT_EQ(io::FixDataPath(kept).ToUtf8(), kept);
    // ":/" that is not the first slash is no scheme.
    EXPECT_EQ(io::FixDataPath("a/b:/c").ToUtf8(), "tavren://data/a/b:/c");
}

TEST_F(FilesTest, LoadersReadWholeFilesOrNothing) {
    std::string bytes(9000, 'q');
    WriteFile(dir_.Path() / "game" / "data" / "blob.bin", bytes);
    auto data = io::LoadData(io::FixDataPath("blob.bin"));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->size(), 9000u);
    EXPECT_FALSE(io::LoadData("tavren://data/missing.bin"));
    EXPECT_EQ(io::LoadString("tavren://nowhere/x").Length(), 0);
}

TEST_F(FilesTest, StateTextIsWrittenAsUtf8AndReadBack) {
    const char16_t units[] = {0x41, 0x7C, 0xE9};
    String text(units, 3);
    EXPECT_EQ(io::SaveState(text), 0);
    EXPECT_EQ(ReadFile(dir_.Path() / ".tavrenstate"), "A|\xC3\xA9");
    EXPECT_EQ(io::LoadState(), text);

    EXPECT_EQ(io::SaveState(String()), 0);
    EXPECT_EQ(ReadFile(dir_.Path() / ".tavrenstate"), "");
    EXPECT_EQ(io::LoadState().Length(), 0);
}

TEST_F(FilesTest, MissingStateFileReadsAsEmpty) { EXPECT_EQ(io::LoadState().Length(), 0); }

TEST_F(FilesTest, FailedSaveKeepsTheOldRecord) {
    ASSERT_EQ(io::SaveState("YORV_v2.0|old"), 0);
    // A folder in the way of the temporary file makes the write fail before anything is replaced.
    std::filesystem::create_directory(dir_.Path() / ".tavrenstate.tmp");
    EXPECT_LT(io::SaveState("YORV_v2.0|new"), 0);
    EXPECT_EQ(ReadFile(dir_.Path() / ".tavrenstate"), "YORV_v2.0|old");
}

TEST_F(FilesTest, FullDiskKeepsTheOldRecord) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    ASSERT_EQ(io::SaveState("YORV_v2.0|old"), 0);
    // Writing into /dev/full fails like a full disk.
    std::filesystem::create_symlink("/dev/full", dir_.Path() / ".tavrenstate.tmp");
    EXPECT_EQ(io::SaveState(String(std::string(5000, 'x'))), -2);
    EXPECT_EQ(ReadFile(dir_.Path() / ".tavrenstate"), "YORV_v2.0|old");
}
