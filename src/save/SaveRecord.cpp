/*
 * Writes and reads the save record: "YORV_v2.0|" followed by "|"-terminated decimal fields. After
 * splitting on "|", InstallRecord takes field 0 as the head, 1 to 201 as settings, 202 as their
 * checksum, 203 to 218 as name cells, 219 and 220 as the identity numbers, 221 as their checksum,
 * and from 222 the scores with a checksum after each block of 32; BuildRecord writes them in that
 * order. The checksums' moduli depend on flow.gameNum, and a record whose settings name another
 * game falls back to defaults. NewUser and MakeIdentity make a fresh identity from the clock and a
 * random number.
 */
#include "save/SaveRecord.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "io/Files.h"
#include "kit/Random.h"
#include "kit/State.h"
#include "runtime/Stack.h"
#include "sys/Platform.h"

namespace yorv {

namespace {

constexpr int kSavedSettings = 201;
constexpr int kBlock = 32;
constexpr int kSettingsChecksumField = 202;
constexpr int kNameField = 203;
constexpr int kIdentityField = 219;
constexpr int kScoresField = 222;

int SettingsModulus() { return flow.gameNum + 1000; }
int BlockModulus() { return 23 * flow.gameNum + 1237; }

// Sums wrap around at 32 bits, as they did in every record written so far; remainders keep the
// dividend's sign, as C++'s % does.
int WrappingAdd(int a, int b) { return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b)); }
// Were gameNum 5, sums run modulo 1005, so 1000 plus 10 gives 5; a negative sum stays negative.
int AddToSum(int sum, int value) { return WrappingAdd(sum, value) % SettingsModulus(); }
int AddToBlock(int sum, int index, int value) {
    return WrappingAdd(WrappingAdd(WrappingAdd(sum, index + 1), value), flow.gameNum) % BlockModulus();
}

void Push(rt::StringStack& record, int value) {
    // Every value is followed by its own "|", so the joined record ends with one and splitting it
    // leaves an empty last field.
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
    // The game number goes into the settings before they are written, so the record names the game
    // it belongs to.
    player.settings[kSetGameNumber] = flow.gameNum;
    int settings = 0;
    for (int i = 0; i < kSavedSettings; ++i) {
        Push(record, player.settings[i]);
        settings = AddToSum(settings, player.settings[i]);
    }
    Push(record, settings);
    int identity = 0;
    for (int n : player.name) {
        Push(record, n);
        identity = AddToSum(identity, n);
    }
    Push(record, player.idA);
    identity = AddToSum(identity, player.idA);
    Push(record, player.idB);
    identity = AddToSum(identity, player.idB);
    Push(record, identity);
    int block = 0;
    for (int i = 0; i < static_cast<int>(player.scores.size()); ++i) {
        Push(record, player.scores[i]);
        block = AddToBlock(block, i, player.scores[i]);
        // After every 32nd score its block's checksum is written and the running sum starts over.
        if (i % kBlock == kBlock - 1) {
            Push(record, block);
            block = 0;
        }
    }
    return record.Join();
}

void Save() { io::SaveState(BuildRecord()); }

bool ReadsAsRecord(const rt::String& text) {
    // Whatever follows the head, InstallRecord takes something from it (even another game's
    // settings), so the head and the shape of the fields decide: "|"-terminated decimal numbers,
    // the last one perhaps cut short.
    std::string bytes = text.ToUtf8();
    // "YORV_v2.0|12|-3|4" passes; an empty field such as "||", a sign after digits or any
    // non-ASCII unit (which UTF-8 turns into bytes above 0x7F) fails.
    constexpr std::string_view kHead = "YORV_v2.0|";
    if (!bytes.starts_with(kHead)) return false;
    size_t digits = 0;
    bool sign = false;
    for (size_t i = kHead.size(); i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '-' && digits == 0 && !sign) {
            sign = true;
        } else if (c == '|' && digits > 0) {
            digits = 0;
            sign = false;
        } else {
            return false;
        }
    }
    return true;
}

void Load() { InstallRecord(io::LoadState(ReadsAsRecord)); }

namespace {

// Settings, then whether the record belongs to this game.
bool InstallSettings(const rt::Array<rt::String>& fields) {
    int n = fields.Length();
    int sum = 0;
    // A record cut short leaves the remaining settings as they were; the checksum is compared only
    // when its field is there.
    for (int m = 1; m <= kSavedSettings && m < n; ++m) {
        player.settings[m - 1] = Field(fields, m);
        sum = AddToSum(sum, player.settings[m - 1]);
    }
    if (n > kSettingsChecksumField && Field(fields, kSettingsChecksumField) != sum) SetDefaults();
    // A record of another game is discarded even if its checksum matched, and InstallRecord then
    // reads nothing more.
    if (player.settings[kSetGameNumber] != flow.gameNum) {
        SetDefaults();
        return false;
    }
    return true;
}

void InstallIdentity(const rt::Array<rt::String>& fields) {
    int n = fields.Length();
    int sum = 0;
    for (int m = kNameField; m < kNameField + 16 && m < n; ++m) {
        player.name[m - kNameField] = Field(fields, m);
        sum = AddToSum(sum, player.name[m - kNameField]);
    }
    // The nested checks let a record cut short keep the identity fields it has; only a present
    // checksum that disagrees throws both numbers away.
    if (n > kIdentityField) {
        player.idA = Field(fields, kIdentityField);
        sum = AddToSum(sum, player.idA);
        if (n > kIdentityField + 1) {
            player.idB = Field(fields, kIdentityField + 1);
            sum = AddToSum(sum, player.idB);
            if (n > kIdentityField + 2 && Field(fields, kIdentityField + 2) != sum) {
                player.idA = 0;
                player.idB = 0;
                NewUser();
                return;
            }
        }
    }
    if (player.idA == 0) NewUser();
}

void InstallScores(const rt::Array<rt::String>& fields) {
    int n = fields.Length();
    int f = kScoresField;
    int block = 0;
    for (int i = 0; i < static_cast<int>(player.scores.size()); ++i) {
        if (f < n) player.scores[i] = Field(fields, f);
        block = AddToBlock(block, i, player.scores[i]);
        // A block's checksum is compared only when its field exists; f then steps over it, so the
        // next score is two fields on.
        if (i % kBlock == kBlock - 1 && f + 1 < n) {
            // A damaged block is cleared; every other block keeps its scores.
            if (Field(fields, f + 1) != block)
                for (int j = i - (kBlock - 1); j <= i; ++j) player.scores[j] = 0;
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
    // Defaults and a new identity are set first, so a wrong head, another game's settings or
    // missing fields still leave default settings and an identity.
    SetDefaults();
    player.idA = 0;
    NewUser();
    if (!(fields[0] == rt::String("YORV_v2.0"))) return;
    if (!InstallSettings(fields)) return;
    InstallIdentity(fields);
    if (player.settings[kSetOverscan] > 0) player.settings[kSetOverscan] = 0;
    player.settings[kSetScreenshotMode] = 0;
    flow.screenshotMode = 0;
    flow.debugMode = player.settings[kSetDebugMode];
    InstallScores(fields);
}

void MakeIdentity(const std::array<int, 7>& date, float random) {
    // Cells hold character codes less 32, which MyName adds back: 46 + 32 is 'N'.
    player.name[0] = 46;  // "Name"
    player.name[1] = 65;
    player.name[2] = 77;
    player.name[3] = 69;
    // Month and day pass through TwoDigits, so a four-digit year gives the eight digits YYYYMMDD.
    player.idA = date[0] * 10000 + TwoDigits(date[1]) * 100 + TwoDigits(date[2]);
    // Added to whatever a record held, which may be any number.
    player.idB = WrappingAdd(player.idB,
                             TwoDigits(date[3]) * 10000000 + TwoDigits(date[4]) * 100000 + TwoDigits(date[5]) * 1000);
    // Hour, minute and second fill the digits above the thousands; floor(random * 999.99) adds 0
    // to 999 for random in [0, 1).
    player.idB = WrappingAdd(player.idB, static_cast<int>(std::floor(static_cast<double>(random) * 999.99)));
}

void NewUser() {
    Reseed(kClockSeed);
    sys::LocalDate now = sys::Now();
    MakeIdentity({now.year, now.month, now.day, now.hour, now.minute, now.second, 0}, Rnd());
}

rt::String MyUserID() {
    rt::String zeros("00000000000000000");
    // Zero padding keeps the last 8 digits of idA and 9 of idB: idA 123 gives "00000123".
    return (zeros + rt::String(player.idA)).Slice(-8) + (zeros + rt::String(player.idB)).Slice(-9);
}

rt::String MyName() {
    std::array<char16_t, kNameCells> units{};
    for (int i = 0; i < kNameCells; ++i) units[i] = static_cast<char16_t>(player.name[i] + 32);
    rt::String name(units.data(), kNameCells);
    static const rt::String kPlaceholder = "Name         ";
    // A name still at the placeholder is shown as the prompt instead.
    if (name == kPlaceholder) return "Enter Name   ";
    return name;
}

}  // namespace yorv
