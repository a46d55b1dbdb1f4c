#include "shell/NameEntry.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>

#include "kit/Controls.h"
#include "kit/Draw.h"
#include "kit/Ports.h"
#include "kit/ScreenArt.h"
#include "kit/Sound.h"
#include "kit/State.h"
#include "save/SaveRecord.h"
#include "save/ScoreExchange.h"

namespace yorv {

namespace {

// kdis elements: the lock of moves, blanking, advancing and finishing; the repeat countdown of
// the character change; the current repeat delay; the typing lock, which keeps the keyboard's
// controls off from a typed character until the keyboard's control keys are all released (most
// letters are also controls: W steps up, Z advances, V finishes, Backspace is "back").
constexpr int kLock = 0, kRepeatCountdown = 1, kRepeatDelay = 2, kTypingLock = 3;
constexpr int kFirstRepeat = 30;
constexpr int kSpace = 0, kLetterA = 33, kTilde = 94, kGreater = 30, kDigit9 = 25, kBang = 1, kAt = 32;
constexpr int kEnterKey = 13;
constexpr int kBackspace = 8;
// The font draws the printable ASCII characters, which are also what a name cell holds.
constexpr int kFirstShown = 32, kLastShown = 126;
constexpr int kButton3 = 12, kButton4 = 13;
constexpr int kPromptCode = 172;

// A control held on a pad: joystick 0's block also holds the keyboard when that is merged in.
bool PadHeld(int slot) {
    float pads = 0;
    for (int port = 0; port < input::kJoystickPorts; ++port) pads += PlayKey(slot, port);
    if (flow.mixControls == 1) pads -= PlayKey(slot, kDeviceKeyboard);
    return pads > 0;
}

// A control held on any device, the keyboard left out while the typing lock is on.
bool Held(int slot) { return controls.kdis[kTypingLock] == 0 ? PlayKey(slot, kDeviceAll) != 0 : PadHeld(slot); }

bool KeyboardControlHeld() {
    for (int slot : std::initializer_list<int>{kCtlUp, kCtlLeft, kCtlRight, kCtlDown, kCtlBack})
        if (PlayKey(slot, kDeviceKeyboard) != 0) return true;
    for (int slot = kCtlButton1; slot < kCtlButton1 + 6; ++slot)
        if (PlayKey(slot, kDeviceKeyboard) != 0) return true;
    return false;
}

bool AnythingHeld() {
    for (int slot : std::initializer_list<int>{kCtlButton1, kCtlButton2, kButton3, kButton4, kCtlBack, kCtlUp,
                                              kCtlLeft, kCtlRight, kCtlDown})
        if (PlayKey(slot, kDeviceAll) != 0) return true;
    return false;
}

float CellX(int i) { return static_cast<float>(view.jscrw / 2 - 192 + 32 * i); }
float CellY(int i, int selected) { return static_cast<float>(view.jscrh / 2 - (i == selected ? 8 : 0)); }

// Whether the first down touch inside the cell's box selects it.
bool CellTouched(float x, float y) {
    for (int k = 0; k < 10; ++k) {
        if (controls.touch[10 * k] != 1) continue;
        float tx = controls.touch[10 * k + 1], ty = controls.touch[10 * k + 2];
        if (tx >= x - 16 && tx <= x + 14 && ty >= y - 16 && ty <= y + 14) return controls.mdAll > 0;
    }
    return false;
}

struct Steps {
    bool forwards = false, backwards = false;
};

// One cell: its box, its character and, when selected, the arrows that step the character.
Steps DrawCell(int i, int& selected) {
    float x = CellX(i);
    float y = CellY(i, selected);
    if (i == selected)
        SetCol(100, 200, 100, 0.75f);
    else
        SetCol(180, 100, 0, 0.5f);
    SetSize(1);
    Rect(x - 16, y - 16, 30, 30, 0, 0);
    SetCol(255, 255, 255, 1);
    if (CellTouched(x, y)) selected = i;
    y = CellY(i, selected);
    unsigned value = static_cast<unsigned>(player.name[i]);
    if (drawList.font >= 1 && drawList.font <= 99) DrawImg(drawList.font, x + 8, y - 8, value > 128 ? 0 : static_cast<int>(value));
    Steps steps;
    SetRot(90);
    if (i == selected) {
        Text(x, y - 60, ">", 1, 1);
        Text(x, y + 60, "<", 1, 1);
        bool tapOpen = controls.mdAll > 0 && controls.kdis[kLock] == 0;
        steps.forwards = tapOpen && MouseIn_Centered(x - 8, y - 60, 64, 40) != 0;
        steps.backwards = tapOpen && MouseIn_Centered(x - 8, y + 60, 64, 40) != 0;
    }
    SetRot(0);
    return steps;
}

// A held step repeats after 30 updates, then 15, then every 2; releasing starts over.
void ChangeCharacter(int cell, Steps taps) {
    int countdown = std::max(controls.kdis[kRepeatCountdown] - 1, 0);
    controls.kdis[kRepeatCountdown] = countdown;
    bool forwards = Held(kCtlUp) || taps.forwards;
    bool backwards = Held(kCtlDown) || taps.backwards;
    if (!forwards && !backwards) {
        controls.kdis[kRepeatCountdown] = 0;
        controls.kdis[kRepeatDelay] = kFirstRepeat;
        return;
    }
    if (countdown != 0) return;
    int& value = player.name[cell];
    value = backwards ? PreviousNameChar(value) : NextNameChar(value);
    controls.kdis[kRepeatCountdown] = controls.kdis[kRepeatDelay];
    controls.kdis[kRepeatDelay] = std::max(controls.kdis[kRepeatDelay] - 15, 2);
    PlaySFX(kSoundMove);
}

void Lock() {
    controls.kdis[kLock] = 1;
    PlaySFX(kSoundMove);
}

// Left, right, blanking and advancing; the selection wraps at both ends.
void MoveSelection(int& s) {
    bool open = controls.kdis[kLock] == 0;
    bool left = Held(kCtlLeft), right = Held(kCtlRight);
    if (left) {
        if (open) {
            s -= 1;
            Lock();
        }
    } else if (right) {
        if (open) {
            s += 1;
            Lock();
        }
    }
    if (!left && !right && Held(kCtlButton2) && open) {
        player.name[s] = kSpace;
        s = std::max(s - 1, 0);
        Lock();
        return;
    }
    if (Held(kCtlButton1) && Input().KeyDown(kEnterKey) == 0 && controls.kdis[kLock] == 0) {
        int carried = player.name[s];
        s = std::min(s + 1, kNameCells - 1);
        Lock();
        // The next letter starts from the one just left.
        if (player.name[s] == kSpace) player.name[s] = carried;
        return;
    }
    if (s < 0) s = kNameCells - 1;
    if (s > kNameCells - 1) s = 0;
}

// The characters typed since the last update, as the device queued them (the port is read-only).
std::span<const int> TypedCharacters() {
    const input::InputDevice& device = Input();
    return std::span<const int>(device.charQueue).subspan(static_cast<size_t>(device.charGet),
                                                          static_cast<size_t>(device.charPut - device.charGet));
}

// One typed character at the cursor: a cell, or kNameCells once the last cell has been typed.
// A character the font shows fills the cell and moves on; a full name takes no more. Backspace
// erases the cell, or the one before when the cell is empty or the cursor is past the last.
// Returns whether the character was one of these.
bool Type(int character, int& cursor) {
    if (character >= kFirstShown && character <= kLastShown) {
        if (cursor == kNameCells) return true;
        player.name[cursor] = character - kFirstShown;
        ++cursor;
    } else if (character == kBackspace) {
        if (cursor == kNameCells || (player.name[cursor] == kSpace && cursor > 0)) --cursor;
        player.name[cursor] = kSpace;
    } else {
        return false;
    }
    PlaySFX(kSoundMove);
    return true;
}

void TypeCharacters(int& cursor) {
    if (!KeyboardControlHeld()) controls.kdis[kTypingLock] = 0;
    for (int character : TypedCharacters())
        if (Type(character, cursor)) controls.kdis[kTypingLock] = 1;
}

bool FinishIcon() {
    SetSize(0.75f);
    DrawImg(kIconSheet, 48, 38, kIconBack);
    bool tapped = MouseIn_Centered(48, 38, 96, 96) != 0 && controls.mdAll > 0;
    // The button-4 prompt alternates each second between the joystick and the keyboard picture.
    controls.keyPadMouse = Millisecs() % 2000 < 1000 ? 1 : 0;
    SetSize(0.5f);
    Text(48, 84, "Finish", 1, 1);
    Text(48, 66, rt::String::FromChar(kPromptCode) + "I", 1, 1);
    return tapped;
}

}  // namespace

int NextNameChar(int value) {
    if (value == kSpace || value == kTilde) return kLetterA;
    if (value == kGreater) return kSpace;
    return value + 1;
}

int PreviousNameChar(int value) {
    if (value == kSpace) return kDigit9;
    if (value == kBang) return kTilde;
    if (value == kAt) return kSpace;
    return value - 1;
}

int EnterName() {
    DrawDriftingBackdrop();
    if (!AnythingHeld()) controls.kdis[kLock] = 0;
    SetSize(1.25f);
    Text(static_cast<float>(view.jscrw / 2), static_cast<float>(view.jscrh / 2 - 128), "Enter Your Name", 1, 1);

    // The cursor: the selected cell, or kNameCells past the last, where the last cell shows selected.
    int& cursor = flow.menuPos[kNameSelected];
    if (cursor < 0 || cursor > kNameCells) cursor = 0;  // the element is shared with the options screen's scroll
    TypeCharacters(cursor);
    bool pastLast = cursor == kNameCells;
    int s = std::min(cursor, kNameCells - 1);
    Steps taps;
    for (int i = 0; i < kNameCells; ++i) {
        Steps cell = DrawCell(i, s);
        if (i == s) taps = cell;
    }
    ChangeCharacter(s, taps);
    MoveSelection(s);
    cursor = pastLast && s == kNameCells - 1 ? kNameCells : s;

    bool tapped = FinishIcon();
    bool finish = Held(kButton4) || Held(kCtlBack) || Input().KeyDown(kEnterKey) != 0 || tapped;
    if (controls.kdis[kLock] == 0 && finish) {
        Exchange().forceSend = 1;
        flow.overlay = Overlay::None;
        PlaySFX(kSoundSelect);
        LockKeys();
        Save();
    }
    return 0;
}

}  // namespace yorv
