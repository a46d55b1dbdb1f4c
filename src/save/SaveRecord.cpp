#include "save/SaveRecord.h"

#include <cmath>

#include "kit/State.h"
#include "kit/Random.h"
#include "host/App.h"
#include "runtime/Stack.h"

namespace yorv {

std::array<int, 16> YORV_Username{};
int YORV_UserIDA = 0;
int YORV_UserIDB = 0;

namespace {

constexpr int kSavedSettings = 201;
constexpr int kBlock = 32;
constexpr int kSettingsChecksumField = 202;
constexpr int kNameField = 203;
constexpr int kIdentityField = 219;
constexpr int kScoresField = 222;

int SettingsModulus() { return YORV_GameNum + 1000; }
int BlockModulus() { return 23 * YORV_GameNum + 1237; }

// Remainders keep the dividend's sign, as C++'s % does.
int AddToSum(int sum, int value) { return (sum + value) % SettingsModulus(); }
int AddToBlock(int sum, int index, int value) { return (sum + (index + 1) + value + YORV_GameNum) % BlockModulus(); }

void Push(rt::StringStack& record, int value) {
    static const rt::String separator("|");
    record.Push(rt::String(value));
    record.Push(separator);
}

// A two-digit date part as written: the last two characters of "0" and the number.
int TwoDigits(int value) { return (rt::String("0") + rt::String(value)).Slice(-2).ToInt(); }

int Field(const rt::Array<rt::String>& fields, int index) { return fields[index].ToInt(); }

}  // namespace

rt::String BuildRecord() {
    rt::StringStack record;
    record.Push("YORV_v2.0|");
    YORV_Set[kSetGameNumber] = YORV_GameNum;
    int settings = 0;
    for (int i = 0; i < kSavedSettings; ++i) {
        Push(record, YORV_Set[i]);
        settings = AddToSum(settings, YORV_Set[i]);
    }
    Push(record, settings);
    int identity = 0;
    for (int n : YORV_Username) {
        Push(record, n);
        identity = AddToSum(identity, n);
    }
    Push(record, YORV_UserIDA);
    identity = AddToSum(identity, YORV_UserIDA);
    Push(record, YORV_UserIDB);
    identity = AddToSum(identity, YORV_UserIDB);
    Push(record, identity);
    int block = 0;
    for (int i = 0; i < static_cast<int>(YORV_Score.size()); ++i) {
        Push(record, YORV_Score[i]);
        block = AddToBlock(block, i, YORV_Score[i]);
        if (i % kBlock == kBlock - 1) {
            Push(record, block);
            block = 0;
        }
    }
    return record.Join();
}

void Save() { app::SaveState(BuildRecord()); }

void Load() { InstallRecord(app::LoadState()); }

namespace {

// Settings, then whether the record belongs to this game.
bool InstallSettings(const rt::Array<rt::String>& fields) {
    int n = fields.Length();
    int sum = 0;
    for (int m = 1; m <= kSavedSettings && m < n; ++m) {
        YORV_Set[m - 1] = Field(fields, m);
        sum = AddToSum(sum, YORV_Set[m - 1]);
    }
    if (n > kSettingsChecksumField && Field(fields, kSettingsChecksumField) != sum) SetDefaults();
    if (YORV_Set[kSetGameNumber] != YORV_GameNum) {
        SetDefaults();
        return false;
    }
    return true;
}

void InstallIdentity(const rt::Array<rt::String>& fields) {
    int n = fields.Length();
    int sum = 0;
    for (int m = kNameField; m < kNameField + 16 && m < n; ++m) {
        YORV_Username[m - kNameField] = Field(fields, m);
        sum = AddToSum(sum, YORV_Username[m - kNameField]);
    }
    if (n > kIdentityField) {
        YORV_UserIDA = Field(fields, kIdentityField);
        sum = AddToSum(sum, YORV_UserIDA);
        if (n > kIdentityField + 1) {
            YORV_UserIDB = Field(fields, kIdentityField + 1);
            sum = AddToSum(sum, YORV_UserIDB);
            if (n > kIdentityField + 2 && Field(fields, kIdentityField + 2) != sum) {
                YORV_UserIDA = 0;
                YORV_UserIDB = 0;
                NewUser();
                return;
            }
        }
    }
    if (YORV_UserIDA == 0) NewUser();
}

void InstallScores(const rt::Array<rt::String>& fields) {
    int n = fields.Length();
    int f = kScoresField;
    int block = 0;
    for (int i = 0; i < static_cast<int>(YORV_Score.size()); ++i) {
        if (f < n) YORV_Score[i] = Field(fields, f);
        block = AddToBlock(block, i, YORV_Score[i]);
        if (i % kBlock == kBlock - 1 && f + 1 < n) {
            // A damaged block is cleared; every other block keeps its scores.
            if (Field(fields, f + 1) != block)
                for (int j = i - (kBlock - 1); j <= i; ++j) YORV_Score[j] = 0;
            f += 2;
            block = 0;
        } else {
            f += 1;
        }
    }
}

}  // namespace

void InstallRecord(const rt::String& record) {
    rt::Array<rt::String> fields = record.Split("|");
    SetDefaults();
    YORV_UserIDA = 0;
    NewUser();
    if (!(fields[0] == rt::String("YORV_v2.0"))) return;
    if (!InstallSettings(fields)) return;
    InstallIdentity(fields);
    if (YORV_Set[kSetOverscan] > 0) YORV_Set[kSetOverscan] = 0;
    YORV_Set[kSetScreenshotMode] = 0;
    YORV_ScreenshotMode = 0;
    YORV_DebugMode = YORV_Set[kSetDebugMode];
    InstallScores(fields);
}

void MakeIdentity(const std::array<int, 7>& date, float random) {
    YORV_Username[0] = 46;  // "Name"
    YORV_Username[1] = 65;
    YORV_Username[2] = 77;
    YORV_Username[3] = 69;
    YORV_UserIDA = date[0] * 10000 + TwoDigits(date[1]) * 100 + TwoDigits(date[2]);
    YORV_UserIDB += TwoDigits(date[3]) * 10000000 + TwoDigits(date[4]) * 100000 + TwoDigits(date[5]) * 1000;
    YORV_UserIDB += static_cast<int>(std::floor(static_cast<double>(random) * 999.99));
}

void NewUser() {
    Reseed(kClockSeed);
    rt::Array<int> now = app::GetDate();
    std::array<int, 7> date{};
    for (int i = 0; i < 7; ++i) date[static_cast<size_t>(i)] = now[i];
    MakeIdentity(date, Rnd());
}

rt::String MyUserID() {
    rt::String zeros("00000000000000000");
    return (zeros + rt::String(YORV_UserIDA)).Slice(-8) + (zeros + rt::String(YORV_UserIDB)).Slice(-9);
}

}  // namespace yorv
