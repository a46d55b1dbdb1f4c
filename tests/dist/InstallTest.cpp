// The installed tree: `cmake --install` of this build into a fresh prefix puts the programs, the
// data folder, the desktop entry, the AppStream metadata, the icons, the manual pages and the
// licence where desktops and packagers look for them, and each passes its own validator.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "GameRun.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

// Base name shared by the desktop entry, the AppStream metadata and every icon file these tests
// look for, so it must match what the install rules name them.
const std::string kAppId = "io.github.orvanel.Orvanel";

// Status stays -1 when the shell could not be started or the child did not exit normally.
struct Command {
    int status = -1;
    std::string output;  // standard output and standard error
};

// Runs the command through the shell with standard error merged into the pipe, reads everything
// until end of file, then turns the wait status into an exit code.
Command Shell(const std::string& command) {
    Command result;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
    if (!pipe) return result;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) result.output.append(buffer, n);
    // Released first so the unique_ptr's deleter does not call pclose a second time on the same
    // stream.
    int status = pclose(pipe.release());
    // A child killed by a signal has no exit code and is reported as -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Single quotes keep spaces in temporary paths from splitting the shell command.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Only regular files are listed, as paths relative to the directory with forward slashes; empty
// directories leave no trace, and a missing directory throws.
std::set<std::string> FilesUnder(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out.insert(fs::relative(e.path(), dir).generic_string());
    return out;
}

// The install runs once for the whole suite; each test then checks its outcome in SetUp, so a
// failed install fails every test with the install's own output.
class InstalledTree : public testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix_ = std::make_unique<TempDir>();
        // Both macro paths are fixed at build time, so the tree installed is the one this test
        // binary was built beside.
        install_ = Shell(std::string("'") + ORV_CMAKE + "' --install '" + ORV_BUILD_DIR + "' --prefix " +
                       Quoted(prefix_->Path()));
    }
    static void TearDownTestSuite() { prefix_.reset(); }

    // Stops the test before it looks at a tree that was never fully installed.
    void SetUp() override { ASSERT_EQ(install_.status, 0) << install_.output; }

    static const fs::path& Prefix() { return prefix_->Path(); }
    static fs::path Installed(const std::string& rel) { return Prefix() / rel; }

private:
    static inline std::unique_ptr<TempDir> prefix_;
    static inline Command install_;
};

TEST_F(InstalledTree, PutsEveryFileWhereDesktopsAndPackagersLook) {
    for (const char* program : {"bin/orvanel", "bin/orvanel-score-server"}) {
        struct stat st{};
        // stat follows symbolic links, so a link to an executable file also passes.
        ASSERT_EQ(stat(Installed(program).c_str(), &st), 0) << program;
        // Only the owner's execute bit is required.
        EXPECT_TRUE(S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR)) << program << " is not an executable file";
    }
    for (const std::string& rel :
         {"share/applications/" + kAppId + ".desktop", "share/metainfo/" + kAppId + ".metainfo.xml",
          std::string("share/man/man6/orvanel.6"), std::string("share/man/man1/orvanel-score-server.1"),
          std::string("share/doc/orvanel/LICENSE")})
        EXPECT_TRUE(fs::is_regular_file(Installed(rel))) << rel;
    // The data folder arrives whole and unchanged.
    fs::path built = fs::path(ORV_BUILD_DIR) / "data";
    // Guards against passing on two empty folders.
    std::set<std::string> files = FilesUnder(built);
    ASSERT_FALSE(files.empty());
    // Set equality catches files missing from the install as well as extra ones.
    EXPECT_EQ(FilesUnder(Installed("share/orvanel")), files);
    // Byte-for-byte comparison of each file found in the build.
    for (const std::string& rel : files)
        EXPECT_TRUE(ReadFile(built / rel) == ReadFile(Installed("share/orvanel/" + rel))) << rel;
}

TEST_F(InstalledTree, HasTheIconAtEveryUsualSize) {
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        std::string dim = std::to_string(size);
        fs::path icon = Installed("share/icons/hicolor/" + dim + "x" + dim + "/apps/" + kAppId + ".png");
        int w = 0, h = 0, n = 0;
        // Decoding is forced to four channels; the pointer is null when the file is missing or not
        // a readable image.
        std::unique_ptr<unsigned char, void (*)(void*)> pixels(stbi_load(icon.c_str(), &w, &h, &n, 4), stbi_image_free);
        ASSERT_TRUE(pixels) << icon;
        EXPECT_EQ(w, size) << icon;
        EXPECT_EQ(h, size) << icon;
    }
}

TEST_F(InstalledTree, DesktopEntryIsValid) {
    Command check = Shell("desktop-file-validate " + Quoted(Installed("share/applications/" + kAppId + ".desktop")));
    EXPECT_EQ(check.status, 0) << check.output;
    // The validator also prints hints without failing, so empty output demands a tree free of
    // those too.
    EXPECT_EQ(check.output, "");
}

// validate-tree reads the metadata together with the desktop entry and the icons it names.
TEST_F(InstalledTree, AppStreamAcceptsTheTree) {
    // --no-net keeps the validator from reaching out to check links online.
    Command check = Shell("appstreamcli validate-tree --no-net --strict " + Quoted(Prefix()));
    EXPECT_EQ(check.status, 0) << check.output;
    std::string metainfo = ReadFile(Installed("share/metainfo/" + kAppId + ".metainfo.xml"));
    // ORV_VERSION is a string literal joined at compile time; the search accepts a release element
    // carrying that exact version anywhere in the file.
    EXPECT_NE(metainfo.find("<release version=\"" ORV_VERSION "\""), std::string::npos)
        << "the newest release in the metadata is not " ORV_VERSION;
}

// The words a manual page explains: the first word of each bold line (".B word" or ".BI word ..."),
// as the lists of options and environment variables open their items.
std::set<std::string> ExplainedWords(const std::string& page) {
    std::set<std::string> words;
    // Captures the word as written in roff, so ".B \-\-frames N" yields "\-\-frames" with its
    // escapes kept.
    const std::regex item("^\\.BI? (\\S+)");
    std::istringstream lines(page);
    std::smatch match;
    for (std::string line; std::getline(lines, line);)
        if (std::regex_search(line, match, item)) words.insert(match[1]);
    return words;
}

// Whatever a program lists in --help (options and environment variables) its manual page explains.
TEST_F(InstalledTree, ManualPagesExplainWhatTheProgramsList) {
    const std::pair<const char*, const char*> programs[] = {{"bin/orvanel", "share/man/man6/orvanel.6"},
                                                            {"bin/orvanel-score-server", "share/man/man1/orvanel-score-server.1"}};
    // Long options such as --frames and ORVANEL_ environment variables; single-dash options are
    // not matched.
    const std::regex listed("--[a-z][a-z-]*|ORVANEL_[A-Z_]+");
    for (auto [program, page] : programs) {
        Command help = Shell(Quoted(Installed(program)) + " --help");
        ASSERT_EQ(help.status, 0) << program << "\n" << help.output;
        std::set<std::string> explained = ExplainedWords(ReadFile(Installed(page)));
        int found = 0;
        // found counts every match, repeats included.
        for (std::sregex_iterator it(help.output.begin(), help.output.end(), listed), end; it != end; ++it, ++found) {
            // Escapes each hyphen as roff does, for example "--frames" becomes "\-\-frames", to
            // compare with the words taken from the page.
            std::string roff = std::regex_replace(it->str(), std::regex("-"), "\\-");
            EXPECT_TRUE(explained.count(roff)) << page << " does not explain " << it->str();
        }
        // Keeps the check from passing when --help prints almost nothing the pattern recognises.
        EXPECT_GE(found, 5) << program << " --help lists hardly anything:\n" << help.output;
    }
}

TEST_F(InstalledTree, ManualPagesRenderWithoutWarnings) {
    for (const char* page : {"share/man/man6/orvanel.6", "share/man/man1/orvanel-score-server.1"}) {
        // -ww turns on every warning and -z discards the rendered text, so any output at all is a
        // warning.
        Command render = Shell("groff -man -ww -z " + Quoted(Installed(page)));
        EXPECT_EQ(render.status, 0) << page << "\n" << render.output;
        EXPECT_EQ(render.output, "") << page;
        std::string text = ReadFile(Installed(page));
        EXPECT_NE(text.find("Orvanel " ORV_VERSION), std::string::npos) << page << " does not carry the version";
        // Matches @NAME@ markers left where the page was meant to be filled in.
        EXPECT_FALSE(std::regex_search(text, std::regex("@[A-Z_]+@"))) << page << " holds an unfilled placeholder";
    }
}

}  // namespace
