// The generator program: the build's data folder is complete and current, runs are byte-for-byte
// repeatable, contact sheets are written on request and bad command lines are refused.
#include <gtest/gtest.h>

#include <set>

#include "AssetFiles.h"
#include "GameRun.h"

using namespace assets_test;
namespace fs = std::filesystem;

namespace {

// generic_string gives forward slashes, so entries compare equal to the paths in AllFiles().
std::set<std::string> FilesUnder(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out.insert(fs::relative(e.path(), dir).generic_string());
    return out;
}

}  // namespace

TEST(AssetGenerator, TwoRunsWriteTheSameBytesAsTheBuild) {
    testing_support::TempDir a, b;
    ASSERT_EQ(RunGenerator("'" + (a.Path() / "data").string() + "'"), 0);
    ASSERT_EQ(RunGenerator("'" + (b.Path() / "data").string() + "'"), 0);
    std::vector<std::string> all = AllFiles();
    // Comparing sets catches both missing files and extra ones.
    EXPECT_EQ(FilesUnder(a.Path() / "data"), std::set<std::string>(all.begin(), all.end()));
    for (const std::string& rel : all) {
        std::string first = Bytes(a.Path() / "data" / rel);
        EXPECT_FALSE(first.empty()) << rel;
        EXPECT_TRUE(first == Bytes(b.Path() / "data" / rel)) << rel << " differs between two runs";
        // BuildData() is the folder the build made; a mismatch means it was not regenerated after
        // the generator changed.
        EXPECT_TRUE(first == Bytes(BuildData() / rel)) << rel << " in the build's data folder is stale";
    }
}

TEST(AssetGenerator, ContactSheetsShowEverySheet) {
    testing_support::TempDir dir;
    ASSERT_EQ(RunGenerator("'" + (dir.Path() / "data").string() + "' --contact-sheet '" +
                           (dir.Path() / "sheets").string() + "'"),
              0);
    std::set<std::string> sheets = FilesUnder(dir.Path() / "sheets");
    std::set<std::string> expected;
    for (const ImageGrid& grid : Images()) {
        fs::path picture = grid.path;
        // Icons become icon-SIZE.png; every other sheet keeps its bare file name, so both
        // YORVLogo.png grids map to one name.
        expected.insert((picture.parent_path() == "icon" ? "icon-" : "") + picture.filename().string());
    }
    expected.insert("vexo_font.png");
    // This one sheet has no matching entry in Images().
    expected.insert("YORVLogo-tiles.png");
    EXPECT_EQ(sheets, expected);
    for (const std::string& s : sheets) {
        std::optional<Picture> p = LoadPicture(dir.Path() / "sheets" / s);
        ASSERT_TRUE(p) << s;
        EXPECT_GT(p->w, 0);
    }
}

TEST(AssetGenerator, RefusesBadCommandLinesAndUnwritableFolders) {
    // Exit status 2 means a malformed command line: no folder, two folders, or --contact-sheet
    // without its folder.
    EXPECT_EQ(RunGenerator(""), 2);
    EXPECT_EQ(RunGenerator("a b"), 2);
    EXPECT_EQ(RunGenerator("a --contact-sheet"), 2);
    testing_support::TempDir dir;
    testing_support::WriteFile(dir.Path() / "file", "x");
    // A regular file stands where a directory is needed, so the folder cannot be created and the
    // run exits with 1.
    EXPECT_EQ(RunGenerator("'" + (dir.Path() / "file" / "data").string() + "'"), 1);
}
