#include <gtest/gtest.h>

#include <filesystem>

#include "GameRun.h"
#include "GameState.h"
#include "kit/State.h"
#include "runtime/Stack.h"
#include "save/SaveRecord.h"
#include "save/Scrambler.h"

using namespace yorv;
using rt::String;

namespace {

// Fills every saved table with distinct values, negatives among them.
void FillTables() {
    for (int i = 0; i < 256; ++i) player.settings[i] = (i * 37) % 11 - 3;
    player.settings[kSetOverscan] = 4;
    player.settings[kSetScreenshotMode] = 1;
    for (int i = 0; i < 16; ++i) player.name[i] = i * 5 - 7;
    player.idA = 20240611;
    player.idB = 235959999;
    for (int i = 0; i < 10000; ++i) player.scores[i] = (i % 3 == 0 ? -1 : 1) * i * 13;
}

void ClearTables() { testing_support::ResetState(player); }

// Field index -> replacement text, applied to a record.
String EditField(const String& record, int index, const char* text) {
    rt::Array<String> fields = record.Split("|");
    fields[index] = String(text);
    return String("|").Join(fields);
}

class SaveRecordTest : public testing::Test {
protected:
    void SetUp() override {
        SetGameNumber(514);
        FillTables();
        record_ = BuildRecord();
        saved_ = {player.settings, player.name, player.scores};
        ClearTables();
    }
    struct Tables {
        std::array<int, 256> set;
        std::array<int, 16> name;
        std::array<int, 10000> score;
    };
    String record_;
    Tables saved_;
};

}  // namespace

TEST_F(SaveRecordTest, RecordHasItsFieldsAndChecksums) {
    rt::Array<String> fields = record_.Split("|");
    EXPECT_EQ(fields.Length(), 10534 + 1);  // the text ends with "|"
    EXPECT_EQ(fields[10534].Length(), 0);
    EXPECT_EQ(fields[0], String("YORV_v2.0"));
    EXPECT_EQ(fields[7].ToInt(), 514);  // settings entry 6: the game number
    EXPECT_EQ(fields[219].ToInt(), 20240611);
}

TEST(SaveChecksumTest, HandCheckedSmallExample) {
    SetGameNumber(514);
    ClearTables();
    player.settings[0] = 7;
    player.settings[1] = 1510;  // 7 + 1510 + 514 = 2031, and 2031 mod 1514 = 517
    player.name[0] = -20;
    player.idA = 20160302;  // U = (-20 + 20160302) mod 1514 = 20160282 mod 1514 = 1372
    player.idB = 100;       // (1372 + 100) mod 1514 = 1472
    player.scores[0] = 13000;    // B starts at (1 + 13000 + 514) mod 13059 = 456
    rt::Array<String> fields = BuildRecord().Split("|");
    EXPECT_EQ(fields[202].ToInt(), 517);
    EXPECT_EQ(fields[221].ToInt(), 1472);
    int block = 0;
    for (int i = 0; i < 32; ++i) block = (block + i + 1 + player.scores[i] + 514) % 13059;
    EXPECT_EQ(fields[222 + 32].ToInt(), block);
    EXPECT_EQ(block, (456 + 31 * 514 + (2 + 32) * 31 / 2) % 13059);
}

TEST(SaveChecksumTest, SumsWrapAroundAt32BitsAsInEveryRecordWrittenSoFar) {
    SetGameNumber(514);
    ClearTables();
    player.settings[0] = INT32_MAX;  // 2147483647 mod 1514 = 309
    player.settings[1] = INT32_MAX;  // 309 + 2147483647 wraps to -2147483340, whose remainder is -2
    player.idA = 20240611;
    player.idB = INT32_MAX;
    player.scores[0] = INT32_MAX;
    player.scores[1] = INT32_MIN;
    String record = BuildRecord();
    EXPECT_EQ(record.Split("|")[202].ToInt(), -2 + 514);  // the game number is setting 6
    ClearTables();
    InstallRecord(record);
    EXPECT_EQ(player.settings[1], INT32_MAX);
    EXPECT_EQ(player.idB, INT32_MAX);
    EXPECT_EQ(player.scores[0], INT32_MAX);
    EXPECT_EQ(player.scores[1], INT32_MIN);
    // An identity with an empty first part is made anew, added to the second part, whatever it holds.
    player.idA = 0;
    InstallRecord(BuildRecord());
    EXPECT_NE(player.idA, 0);
}

TEST_F(SaveRecordTest, RoundTripRestoresEverySavedEntry) {
    InstallRecord(record_);
    for (int i = 0; i <= 200; ++i) {
        if (i == kSetOverscan || i == kSetScreenshotMode) continue;
        ASSERT_EQ(player.settings[i], saved_.set[i]) << "setting " << i;
    }
    EXPECT_EQ(player.settings[kSetOverscan], 0);
    EXPECT_EQ(player.settings[kSetScreenshotMode], 0);
    EXPECT_EQ(flow.screenshotMode, 0);
    EXPECT_EQ(flow.debugMode, player.settings[kSetDebugMode]);
    EXPECT_EQ(player.name, saved_.name);
    EXPECT_EQ(player.idA, 20240611);
    EXPECT_EQ(player.idB, 235959999);
    EXPECT_EQ(player.scores, saved_.score);
}

TEST_F(SaveRecordTest, MissingOrForeignRecordsKeepTheDefaults) {
    for (const char* record : {"", "garbage", "YORV_v1.0|7|7|"}) {
        ClearTables();
        InstallRecord(record);
        EXPECT_EQ(player.settings[kSetMusicVolume], 7);
        EXPECT_EQ(player.settings[kSetInvertLeftStick], 1);
        EXPECT_NE(player.idA, 0) << "a fresh identity";
        EXPECT_EQ(player.name[0], 46);  // "Name"
        EXPECT_EQ(player.scores[20], 0);
    }
}

TEST_F(SaveRecordTest, AnotherGamesRecordKeepsOnlyItsSettings) {
    // Settings entry 6 holds another game number (and the settings checksum is fixed to match).
    rt::Array<String> fields = record_.Split("|");
    int delta = 600 - fields[7].ToInt();
    fields[7] = String(600);
    fields[202] = String(((fields[202].ToInt() + delta) % 1514 + 1514) % 1514);
    InstallRecord(String("|").Join(fields));
    EXPECT_EQ(player.settings[40], saved_.set[40]);
    EXPECT_EQ(player.settings[kSetMusicVolume], 7);
    EXPECT_EQ(player.name[5], 0);
    EXPECT_NE(player.idA, 20240611);
    EXPECT_EQ(player.scores[40], 0);
}

TEST_F(SaveRecordTest, DamageIsContainedToItsPart) {
    // Settings checksum: only the six option defaults are reset.
    InstallRecord(EditField(record_, 50, "99"));
    EXPECT_EQ(player.settings[49], 99);
    EXPECT_EQ(player.settings[kSetMusicVolume], 7);
    EXPECT_EQ(player.scores[100], saved_.score[100]);

    // Identity checksum: a new identity, the name stays.
    InstallRecord(EditField(record_, 220, "5"));
    EXPECT_NE(player.idB, 5);
    EXPECT_NE(player.idA, 20240611);
    EXPECT_EQ(player.name[10], saved_.name[10]);

    // One score changed: exactly its block of 32 is cleared (entry 100 lies in block 3, 96..127).
    InstallRecord(EditField(record_, 222 + 33 * 3 + 4, "12345"));
    for (int i = 96; i < 128; ++i) ASSERT_EQ(player.scores[i], 0) << i;
    EXPECT_EQ(player.scores[95], saved_.score[95]);
    EXPECT_EQ(player.scores[128], saved_.score[128]);

    // The last 16 entries carry no checksum.
    InstallRecord(EditField(record_, 10533, "777"));
    EXPECT_EQ(player.scores[9999], 777);
}

TEST_F(SaveRecordTest, ShortRecordsReadWhatTheyHold) {
    rt::Array<String> fields = record_.Split("|");
    rt::StringStack head;
    for (int i = 0; i < 150; ++i) head.Push(fields[i]);
    InstallRecord(head.Join("|"));
    EXPECT_EQ(player.settings[100], saved_.set[100]);
    EXPECT_EQ(player.settings[kSetMusicVolume], saved_.set[kSetMusicVolume]);
    EXPECT_EQ(player.settings[170], 0);  // beyond the end of the record: left as it was
    EXPECT_EQ(player.scores[5], 0);
}

// Only a text of the record's shape is taken over from where earlier versions kept it.
TEST_F(SaveRecordTest, ATextReadsAsARecordByItsHeadAndFields) {
    rt::Array<String> fields = record_.Split("|");
    rt::StringStack head;
    for (int i = 0; i < 150; ++i) head.Push(fields[i]);
    struct Case {
        String text;
        bool record;
    };
    const Case cases[] = {
        {record_, true},
        {EditField(record_, 50, "99"), true},  // a damaged part keeps the others
        {head.Join("|"), true},                // cut short, even inside a number
        {String("YORV_v2.0|"), true},
        {String("YORV_v2.0|-5|0|12|"), true},
        {String(""), false},
        {String("garbage"), false},
        {String("YORV_v1.0|7|7|"), false},
        {String("YORV_v2.0"), false},
        {String("YORV_v2.0|7|x|"), false},
        {String("YORV_v2.0|7||"), false},
        {String("YORV_v2.0|--7|"), false},
        {String("YORV_v2.0|7-|"), false},
        {String("YORV_v2.0|7|\n"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadsAsRecord(c.text), c.record) << c.text.ToUtf8().substr(0, 40);
}

TEST_F(SaveRecordTest, SaveAndLoadGoThroughTheStateFile) {
    testing_support::TempDir dir;
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    FillTables();
    Save();
    ClearTables();
    Load();
    std::filesystem::current_path(previous);
    EXPECT_EQ(player.scores, saved_.score);
    EXPECT_EQ(testing_support::ReadFile(dir / ".tavrenstate").substr(0, 12), "YORV_v2.0|-3");
}

TEST(IdentityTest, DateTimeAndRandomPartMakeSeventeenDigits) {
    player.idB = 0;
    float forty_two = 42.5f / 999.99f;
    MakeIdentity({2016, 3, 2, 9, 5, 7, 0}, forty_two);
    EXPECT_EQ(MyUserID().ToUtf8(), "20160302090507042");
    EXPECT_EQ(player.name[0], 46);
    NewUser();
    EXPECT_EQ(MyUserID().Length(), 17);
}
