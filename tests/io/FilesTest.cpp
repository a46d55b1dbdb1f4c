#include <gtest/gtest.h>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <optional>

#include "GameRun.h"
#include "io/Files.h"

using rt::String;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable (nullptr: unsets it) for the life of the object.
class ScopedVariable {
public:
    // The old value is copied into a std::string before setenv or unsetenv runs, because the
    // pointer getenv returns may not survive those calls.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Restores the saved value, or unsets the variable if it had none. Nested objects for the same
    // name, such as the fixture's dataHome_ and a test's own, therefore undo in reverse order.
    ~ScopedVariable() {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_;
    // Empty means the variable was unset when the object was made.
    std::optional<std::string> old_;
};

// Runs body in a child process that file permissions bind: as root, the child becomes nobody
// (who must own what it may write). The child's exit status, or kNoUnprivilegedUser.
constexpr uid_t kNobody = 65534;
// The value must not collide with a body's own exit status. The save body below returns 0, 1 or 2.
constexpr int kNoUnprivilegedUser = 99;
int AsUnprivileged(const std::function<int()>& body) {
    pid_t child = fork();
    // The child must drop supplementary groups and the group before the user, because once setuid
    // leaves root the other two calls would be refused. _exit skips the atexit handlers and
    // buffered output inherited from the test process.
    if (child == 0) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(kNoUnprivilegedUser);
        // Only the low 8 bits of the status reach the parent. This is why callers return
        // -SaveState, a small non-negative number, rather than a negative one.
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child that ends by a signal yields -1, which no body returns.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Hands path to the user AsUnprivileged runs as.
void GiveAway(const fs::path& path) {
    // Only root may change a file's owner. Any other user already owns what the test made, so
    // there is nothing to hand over.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
    }
}

// What the game wrote to standard error while body ran.
std::string StandardError(const std::function<void()>& body) {
    // The captured text holds only what was written to standard error while body ran.
    testing::internal::CaptureStderr();
    body();
    return testing::internal::GetCapturedStderr();
}

// Everything in folder, by name.
std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    // directory_iterator yields entries in no set order and skips "." and "..". Sorting lets tests
    // compare against a fixed list.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs each test in a scratch current directory with its own executable folder, the state file in
// the current folder and the player's data folder inside the scratch one.
class FilesTest : public testing::Test {
protected:
    // The old directory is saved before changing into the scratch folder, so TearDown can return
    // to it. kOldStateFile names .tavrenstate in the current folder, which is the scratch folder.
    void SetUp() override {
        previous_ = fs::current_path();
        fs::current_path(dir_.Path());
        io::SetAppDir(String::FromUtf8((dir_.Path() / "game").string()));
        fs::create_directories(dir_.Path() / "game" / "data" / "common");
        io::SetStateFile(io::kOldStateFile);
    }
    // Tests move the state file with SetStateFile or UsePlayersStateFile, so it is reset here for
    // the next test.
    void TearDown() override {
        io::SetStateFile(io::kOldStateFile);
        fs::current_path(previous_);
    }

    // Members are built in declaration order. dir_ must come before dataHome_, whose initialiser
    // calls dir_.Path().
    TempDir dir_;
    fs::path previous_;
    // Points XDG_DATA_HOME into the scratch folder, so UsePlayersStateFile never touches the real
    // home. It is restored before dir_ is destroyed.
    ScopedVariable dataHome_{"XDG_DATA_HOME", (dir_.Path() / "data-home").c_str()};
};

}  // namespace

// Under the scheme, only the data, internal and external folders map beside the executable, and an
// unknown folder gives an empty path. The scheme is case-sensitive, so upper case passes through,
// as do plain relative paths.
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

// Reads 9000 bytes to check that the whole file comes back. A missing file gives an empty
// optional, and an unknown virtual folder gives an empty string.
TEST_F(FilesTest, LoadersReadWholeFilesOrNothing) {
    std::string bytes(9000, 'q');
    WriteFile(dir_.Path() / "game" / "data" / "blob.bin", bytes);
    auto data = io::LoadData(io::FixDataPath("blob.bin"));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->size(), 9000u);
    EXPECT_FALSE(io::LoadData("tavren://data/missing.bin"));
    EXPECT_EQ(io::LoadString("tavren://nowhere/x").Length(), 0);
}

// A FIFO opened for reading waits for a writer and a device never ends: data files are read only
// when they are regular files, and the reason is told to the loader that names the file.
TEST_F(FilesTest, OnlyRegularFilesOpenForReading) {
    // Each case is made so that its path resolves to a FIFO, a device through a link, a folder, a
    // missing file, a plain file, or a link to that plain file.
    fs::path data = dir_.Path() / "game" / "data";
    ASSERT_EQ(mkfifo((data / "fifo.png").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", data / "device.wav");
    fs::create_directory(data / "folder.png");
    WriteFile(data / "plain.png", "bytes");
    fs::create_symlink("plain.png", data / "linked.png");
    struct Case {
        const char* name;
        const char* problem;  // "" when it opens
    };
    const Case cases[] = {
        {"fifo.png", "not a regular file"},  {"device.wav", "not a regular file"},
        {"folder.png", "not a regular file"}, {"missing.png", "No such file or directory"},
        {"plain.png", ""},                    {"linked.png", ""},
    };
    // The link to plain.png opens, so links are followed before the regular-file check. The 8-byte
    // read returns 5, the length of "bytes".
    for (const Case& c : cases) {
        std::string problem;
        io::FileHandle file = io::OpenFile(io::FixDataPath(c.name), "rb", &problem);
        EXPECT_EQ(problem, c.problem) << c.name;
        // A handle is returned exactly when no problem is reported.
        EXPECT_EQ(file != nullptr, problem.empty()) << c.name;
        if (file) {
            char bytes[8] = {};
            EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, file.get()), 5u) << c.name;
        }
        // LoadData accepts and refuses the same files that OpenFile does.
        EXPECT_EQ(io::LoadData(io::FixDataPath(c.name)).has_value(), problem.empty()) << c.name;
    }
    std::string problem;
    EXPECT_FALSE(io::OpenFile("tavren://nowhere/x", "rb", &problem));
    EXPECT_FALSE(problem.empty());
}

TEST_F(FilesTest, StateTextIsWrittenAsUtf8AndReadBack) {
    // The UTF-16 units 'A', '|' and U+00E9 are stored as "A|" followed by the two UTF-8 bytes C3
    // A9. An empty string then saves as an empty file and loads as length 0.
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

// An absolute XDG_DATA_HOME holds orvanel/.tavrenstate. If it is unset, empty or relative, the
// record falls back to HOME/.local/share/orvanel.
TEST_F(FilesTest, ThePlayersStateFileFollowsTheBaseDirectoryRules) {
    struct Case {
        const char* dataHome;  // XDG_DATA_HOME; nullptr: unset
        const char* expected;
    };
    const Case cases[] = {
        {"/x/data", "/x/data/orvanel/.tavrenstate"},
        {nullptr, "/h/.local/share/orvanel/.tavrenstate"},
        {"", "/h/.local/share/orvanel/.tavrenstate"},
        {"relative/data", "/h/.local/share/orvanel/.tavrenstate"},  // only absolute ones count
    };
    // HOME is fixed to /h, so the expected paths do not depend on the real home folder.
    // PlayersStateFile only builds the path.
    ScopedVariable home("HOME", "/h");
    for (const Case& c : cases) {
        ScopedVariable dataHome("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(io::PlayersStateFile(), c.expected) << (c.dataHome ? c.dataHome : "unset");
    }
}

// The first save creates the orvanel folder with owner permissions only (0700) and writes nothing
// to the current folder.
TEST_F(FilesTest, TheFirstSaveMakesThePlayersFolderPrivate) {
    io::UsePlayersStateFile();
    EXPECT_EQ(io::StateFile(), (dir_.Path() / "data-home/orvanel/.tavrenstate").string());
    ASSERT_EQ(io::SaveState("YORV_v2.0|a|"), 0);
    EXPECT_EQ(ReadFile(dir_.Path() / "data-home/orvanel/.tavrenstate"), "YORV_v2.0|a|");
    EXPECT_EQ(fs::status(dir_.Path() / "data-home/orvanel").permissions(), fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(dir_.Path() / ".tavrenstate"));
}

TEST_F(FilesTest, ARecordInTheCurrentFolderIsCopiedOnceAndLeftAsItWas) {
    const std::string old = "\xEF\xBB\xBFYORV_v2.0|\xC3\xA9|7|";
    WriteFile(dir_.Path() / ".tavrenstate", old);
    io::UsePlayersStateFile();
    std::string said = StandardError([&] { EXPECT_EQ(io::LoadState().ToUtf8(), "YORV_v2.0|\xC3\xA9|7|"); });
    EXPECT_EQ(said, "orvanel: copied the record ./.tavrenstate to " + io::StateFile() + "\n");
    EXPECT_EQ(ReadFile(io::StateFile()), old);
    EXPECT_EQ(ReadFile(dir_.Path() / ".tavrenstate"), old);
    // From now on the player's own is the record.
    WriteFile(dir_.Path() / ".tavrenstate", "YORV_v2.0|later|");
    EXPECT_EQ(io::LoadState().ToUtf8(), "YORV_v2.0|\xC3\xA9|7|");
}

// The save module tells a record; a file that is none stays where it is, unread as the record.
TEST_F(FilesTest, OnlyARecordInTheCurrentFolderIsCopied) {
    // The RecordCheck decides what counts as a record. Junk fails it, is left in place and loads
    // as empty, and no file is made in the player's folder. A passing record is copied with the
    // usual message.
    io::RecordCheck isRecord = [](const String& text) { return text.StartsWith("YORV_v2.0|"); };
    WriteFile(dir_.Path() / ".tavrenstate", "junk, not a record");
    io::UsePlayersStateFile();
    std::string said = StandardError([&] { EXPECT_EQ(io::LoadState(isRecord).Length(), 0); });
    EXPECT_EQ(said, "orvanel: leaving ./.tavrenstate alone: it is no record of this game\n");
    EXPECT_FALSE(fs::exists(io::StateFile()));
    EXPECT_EQ(ReadFile(dir_.Path() / ".tavrenstate"), "junk, not a record");

    WriteFile(dir_.Path() / ".tavrenstate", "YORV_v2.0|7|");
    said = StandardError([&] { EXPECT_EQ(io::LoadState(isRecord).ToUtf8(), "YORV_v2.0|7|"); });
    EXPECT_EQ(said, "orvanel: copied the record ./.tavrenstate to " + io::StateFile() + "\n");
    EXPECT_EQ(ReadFile(io::StateFile()), "YORV_v2.0|7|");
}

// A save cut short leaves its new file beside the record; the next start removes only old ones
// of the record's own naming, and never what a link names.
TEST_F(FilesTest, StaleFilesOfAnInterruptedSaveAreRemovedAtLoad) {
    // Only names shaped record.<number>-<number>-<number>.tmp and older than kStaleSaveSeconds are
    // removed. Other shapes, other prefixes, fresh files, a link and a folder all stay.
    fs::path folder = dir_.Path() / "profile";
    fs::create_directory(folder);
    io::SetStateFile((folder / "record").string());
    WriteFile(folder / "record", "YORV_v2.0|kept|");
    WriteFile(dir_.Path() / "victim", "precious");
    // One minute past the threshold, so each aged file counts as stale without depending on
    // timing.
    const auto old = fs::file_time_type::clock::now() - std::chrono::seconds(io::kStaleSaveSeconds + 60);
    struct Entry {
        const char* name;
        bool old, removed;
    };
    const Entry entries[] = {
        {"record.4242-0-123456.tmp", true, true},
        {"record.1-17-9.tmp", true, true},
        {"record.4242-1-123456.tmp", false, false},  // another save may be writing it now
        {"record.tmp", true, false},
        {"record.1-2.tmp", true, false},
        {"record.1-2-3-4.tmp", true, false},
        {"record.1-x-3.tmp", true, false},
        {"record.1-2-3.tmp.bak", true, false},
        {"other.1-2-3.tmp", true, false},
        {"xrecord.1-2-3.tmp", true, false},
    };
    for (const Entry& e : entries) {
        WriteFile(folder / e.name, "partial");
        if (e.old) fs::last_write_time(folder / e.name, old);
    }
    fs::last_write_time(dir_.Path() / "victim", old);
    // The link's target is also aged. A cleanup that went by the target's age would treat it as
    // stale, so this checks that the link itself is never followed or removed.
    fs::create_symlink(dir_.Path() / "victim", folder / "record.5-5-5.tmp");
    fs::create_directory(folder / "record.6-6-6.tmp");
    fs::last_write_time(folder / "record.6-6-6.tmp", old);

    // The cleanup runs as part of LoadState, which still returns the record's text.
    EXPECT_EQ(io::LoadState().ToUtf8(), "YORV_v2.0|kept|");
    for (const Entry& e : entries) EXPECT_EQ(fs::exists(folder / e.name), !e.removed) << e.name;
    EXPECT_TRUE(fs::is_symlink(folder / "record.5-5-5.tmp"));
    EXPECT_EQ(ReadFile(dir_.Path() / "victim"), "precious");
    EXPECT_TRUE(fs::is_directory(folder / "record.6-6-6.tmp"));
}

// Saving must not write through a link at .tavrenstate.tmp. The listing shows that the link stays
// and no other temporary file is left.
TEST_F(FilesTest, ALinkPlantedAtTheOldTemporaryNameIsNeverFollowed) {
    WriteFile(dir_.Path() / "victim", "precious");
    fs::create_symlink(dir_.Path() / "victim", dir_.Path() / ".tavrenstate.tmp");
    ASSERT_EQ(io::SaveState("YORV_v2.0|new|"), 0);
    EXPECT_EQ(ReadFile(dir_.Path() / "victim"), "precious");
    EXPECT_TRUE(fs::is_symlink(dir_.Path() / ".tavrenstate.tmp"));
    EXPECT_EQ(ReadFile(dir_.Path() / ".tavrenstate"), "YORV_v2.0|new|");
    // Nothing left behind either.
    EXPECT_EQ(Entries(dir_.Path()),
              (std::vector<std::string>{".tavrenstate", ".tavrenstate.tmp", "game", "victim"}));
}

// Each relative link resolves from its own folder: sync/current leads to sync/saves/record. The
// save writes the final target and leaves both links in place.
TEST_F(FilesTest, ALinkedRecordStaysLinked) {
    fs::create_directories(dir_.Path() / "sync/saves");
    WriteFile(dir_.Path() / "sync/saves/record", "YORV_v2.0|old|");
    // A relative link to a relative link, as a synchronisation tool might set up.
    fs::create_symlink("saves/record", dir_.Path() / "sync/current");
    fs::create_symlink("sync/current", dir_.Path() / ".tavrenstate");
    ASSERT_EQ(io::SaveState("YORV_v2.0|new|"), 0);
    EXPECT_TRUE(fs::is_symlink(dir_.Path() / ".tavrenstate"));
    EXPECT_TRUE(fs::is_symlink(dir_.Path() / "sync/current"));
    EXPECT_EQ(ReadFile(dir_.Path() / "sync/saves/record"), "YORV_v2.0|new|");
    EXPECT_EQ(io::LoadState().ToUtf8(), "YORV_v2.0|new|");
}

// With umask 027, a new record gets 0666 & ~027 = 0640, which is owner read-write and group read.
// A later save keeps the 0600 set by hand rather than applying the umask again.
TEST_F(FilesTest, ANewRecordFollowsTheUmaskAndASavedOneKeepsItsPermissions) {
    mode_t previous = umask(027);
    EXPECT_EQ(io::SaveState("YORV_v2.0|a|"), 0);
    umask(previous);
    fs::path record = dir_.Path() / ".tavrenstate";
    using fs::perms;
    EXPECT_EQ(fs::status(record).permissions(), perms::owner_read | perms::owner_write | perms::group_read);
    fs::permissions(record, perms::owner_read | perms::owner_write);
    EXPECT_EQ(io::SaveState("YORV_v2.0|b|"), 0);
    EXPECT_EQ(fs::status(record).permissions(), perms::owner_read | perms::owner_write);
}

// A folder that takes no new file: the record is rewritten in place when it may be written, and
// otherwise the save fails and keeps the old record.
TEST_F(FilesTest, FailedSaveKeepsTheOldRecord) {
    // The folder is made read and execute only, so no temporary file can be created in it. Root
    // ignores these bits, so the save runs as nobody, who is given ownership through GiveAway.
    fs::path folder = dir_.Path() / "locked";
    fs::create_directory(folder);
    struct Case {
        fs::perms recordPermissions;
        int status;
        const char* after;
    };
    using fs::perms;
    // The old text is longer than the new, so an exact "new" result in the first case shows that
    // the in-place rewrite also cuts off the tail. A read-only record fails with -1 and is left
    // untouched.
    for (Case c : {Case{perms::owner_read | perms::owner_write, 0, "YORV_v2.0|new|"},
                   Case{perms::owner_read, -1, "YORV_v2.0|old, longer|"}}) {
        // The folder is reopened for writing before each case, so WriteFile can recreate the
        // record.
        fs::permissions(folder, perms::all);
        WriteFile(folder / "record", "YORV_v2.0|old, longer|");
        GiveAway(folder);
        GiveAway(folder / "record");
        fs::permissions(folder / "record", c.recordPermissions);
        fs::permissions(folder, perms::owner_read | perms::owner_exec);
        io::SetStateFile((folder / "record").string());
        // The body returns -SaveState so that -1 travels as exit status 1. The result is negated
        // back below.
        int status = AsUnprivileged([] { return -io::SaveState("YORV_v2.0|new|"); });
        if (status == kNoUnprivilegedUser) GTEST_SKIP() << "cannot run as an unprivileged user";
        EXPECT_EQ(-status, c.status);
        EXPECT_EQ(ReadFile(folder / "record"), c.after);
        EXPECT_EQ(Entries(folder), std::vector<std::string>{"record"});
    }
    // Write permission is restored so the scratch folder can be removed.
    fs::permissions(folder, fs::perms::all);
}

// The first save runs before the limit and sets up the record that must survive.
TEST_F(FilesTest, FullDiskKeepsTheOldRecord) {
    ASSERT_EQ(io::SaveState("YORV_v2.0|old|"), 0);
    // A file size limit fails the write as a full disk would.
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    small.rlim_cur = 1000;
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int status = 0;
    std::string said = StandardError([&] { status = io::SaveState(String(std::string(5000, 'x'))); });
    // The limit and handler are restored before the checks, so later writes in this process are
    // not cut short.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);
    // A failed write returns -2, distinct from the -1 of failing to create the file. The listing
    // shows the partial temporary file was removed.
    EXPECT_EQ(status, -2);
    EXPECT_EQ(ReadFile(dir_.Path() / ".tavrenstate"), "YORV_v2.0|old|");
    EXPECT_EQ(said, "orvanel: cannot save ./.tavrenstate: cannot write: File too large\n");
    EXPECT_EQ(Entries(dir_.Path()), (std::vector<std::string>{".tavrenstate", "game"}));
}

// The state path lies inside a regular file, so creating its temporary file fails with "Not a
// directory". The message names both the record and the folder.
TEST_F(FilesTest, AFailedSaveNamesTheFileAndTheReason) {
    WriteFile(dir_.Path() / "plain", "");
    std::string record = (dir_.Path() / "plain/.tavrenstate").string();
    io::SetStateFile(record);
    std::string said = StandardError([] { EXPECT_EQ(io::SaveState("YORV_v2.0|"), -1); });
    EXPECT_EQ(said, "orvanel: cannot save " + record + ": cannot create a file in " + (dir_.Path() / "plain").string() +
                        ": Not a directory\n");
}

// The message gives the limit as 1048576, so a file one byte larger is refused, while one of
// exactly kMaxStateBytes is read whole. A FIFO, a link to an endless device and a folder are
// refused as not regular files.
TEST_F(FilesTest, OnlyARegularFileOfASaneSizeIsReadAsTheRecord) {
    fs::path fifo = dir_.Path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/urandom", dir_.Path() / "endless");
    fs::create_directory(dir_.Path() / "folder");
    WriteFile(dir_.Path() / "huge", "");
    fs::resize_file(dir_.Path() / "huge", io::kMaxStateBytes + 1);
    struct Case {
        const char* name;
        const char* problem;
    };
    for (Case c : {Case{"fifo", "not a regular file"}, Case{"endless", "not a regular file"},
                   Case{"folder", "not a regular file"}, Case{"huge", "larger than 1048576 bytes"}}) {
        std::string path = (dir_.Path() / c.name).string();
        io::SetStateFile(path);
        std::string said = StandardError([] { EXPECT_EQ(io::LoadState().Length(), 0); });
        EXPECT_EQ(said, "orvanel: ignoring " + path + " (" + c.problem + "); starting with default settings and scores\n");
    }
    // The largest file taken is read whole.
    fs::resize_file(dir_.Path() / "huge", io::kMaxStateBytes);
    io::SetStateFile((dir_.Path() / "huge").string());
    EXPECT_EQ(io::LoadState().Length(), static_cast<int>(io::kMaxStateBytes));
}

// Saving over a FIFO, a link to a FIFO, or a folder fails with -1. Each is left as it was rather
// than being replaced by a regular file.
TEST_F(FilesTest, SavingLeavesAnythingButARegularFileAlone) {
    fs::path fifo = dir_.Path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(fifo, dir_.Path() / "linked-fifo");
    fs::create_directory(dir_.Path() / "folder");
    for (const char* name : {"fifo", "linked-fifo", "folder"}) {
        io::SetStateFile((dir_.Path() / name).string());
        std::string said = StandardError([] { EXPECT_EQ(io::SaveState("YORV_v2.0|"), -1); });
        EXPECT_NE(said.find("not a regular file"), std::string::npos) << said;
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_symlink(dir_.Path() / "linked-fifo"));
    EXPECT_TRUE(fs::is_empty(dir_.Path() / "folder"));
}

// FindDataDir tries bin/data, then bin/../share/orvanel without resolving the "..", then the
// built-in install folder. It returns the first of these that exists.
TEST_F(FilesTest, TheDataFolderIsBesideTheExecutableThenInTheInstalledTree) {
    fs::path bin = dir_.Path() / "prefix/bin";
    fs::create_directories(bin);
    io::SetAppDir(String::FromUtf8(bin.string()));
    io::DataSearch search = io::FindDataDir();
    ASSERT_EQ(search.tried.size(), 3u);
    EXPECT_EQ(search.tried[0], (bin / "data").string());
    EXPECT_EQ(search.tried[1], (bin / "../share/orvanel").string());
    // The third is the folder the game was built to be installed in, which may exist here.
    std::optional<std::string> installed;
    if (fs::is_directory(search.tried[2])) installed = search.tried[2];
    EXPECT_EQ(search.found, installed);

    fs::create_directories(dir_.Path() / "prefix/share/orvanel");
    EXPECT_EQ(io::FindDataDir().found, search.tried[1]);
    fs::create_directories(bin / "data");
    EXPECT_EQ(io::FindDataDir().found, search.tried[0]);

    io::SetDataDir(String::FromUtf8(search.tried[1]));
    EXPECT_EQ(io::PathToFilePath("tavren://data/common/menu.png").ToUtf8(), search.tried[1] + "/common/menu.png");
}
