#include "world/OptionsScreen.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "kit/Controls.h"
#include "kit/Draw.h"
#include "kit/Housekeeping.h"
#include "kit/ScreenArt.h"
#include "kit/Sound.h"
#include "kit/State.h"

namespace yorv {

namespace {

// kdis elements: buttons 1 and 2; left and right; up and down; the pointer on a row (33) and what
// it is doing (34: 1 a row tapped, -1 the list dragged, -2 volume marks dragged); button 3 and
// back; no following of the highlighted row after a flick (47). A flick marks 47 with a value of
// its own: LockKeys sets every element to 1, and the press that opens the screen must not stop the
// list from bringing its highlighted row into view.
constexpr int kLockButtons = 30, kLockSides = 31, kLockUpDown = 32, kLockTap = 33, kPointerUse = 34;
constexpr int kLockLeave = 38, kNoFollow = 47;
constexpr int kDragList = -1, kDragMarks = -2, kFlicked = 2;

constexpr int kRowPitch = 116;
constexpr int kRows = 8;
constexpr int kActionSetting = 99;  // rows 0 and 1 are actions; their 0..0 setting stays 0
constexpr int kButton3 = 12;

struct Row {
    int setting;
    int icon;
    const char* label;
    int min, max;
    int style;
};

constexpr std::array<Row, kRows> kTable{{
    {kActionSetting, 0, "Back", 0, 0, kStyleOnOff},
    {kActionSetting, 3, "Fullscreen [F11]", 0, 0, kStyleOnOff},
    {kSetEffectVolume, 1, "SFX", 0, 10, kStyleOnOff},
    {kSetMusicVolume, 2, "Music", 0, 10, kStyleOnOff},
    {kSetInvertLeftStick, 4, "Invert Y - Left Stick", 0, 1, kStyleInvert},
    {kSetInvertRightStick, 5, "Invert Y - Right Stick", 0, 1, kStyleInvert},
    {kSetScreenshotMode, 3, "Screenshot Mode [F2]", 0, 1, kStyleOnOff},
    {kSetDebugMode, 47, "Framerate [F1]", 0, 1, kStyleOnOff},
}};

bool Held(int slot) { return PlayKey(slot, kDeviceAll) != 0; }
bool Highlighted(int row) { return flow.menuPos[kOptionsHighlight] == row; }

// The list eases towards its target; a flick's velocity decays by one unit per update.
void Scroll() {
    int p = flow.menuPos[kOptionsPosition], t = flow.menuPos[kOptionsTarget], v = flow.menuPos[kOptionsVelocity];
    int next = static_cast<int>(static_cast<float>(p) - static_cast<float>(p - t) * 0.125f);
    flow.menuPos[kOptionsPosition] = std::abs(next - t) < 1 ? t : next;
    flow.menuPos[kOptionsTarget] = std::min(t, 128) + v;
    v = std::clamp(v, -8, 8);
    if (v > 0) v -= 1;
    if (v < 0) v += 1;
    flow.menuPos[kOptionsVelocity] = v;
}

bool closed = false;  // the screen closed during this update

void Close() {
    LockKeys();
    flow.overlay = Overlay::None;
    PlaySFX(kSoundSelect);
    closed = true;
}

void ProcessRows(int p) {
    for (int r = 0; r < kRows; ++r) {
        const Row& row = kTable[r];
        int activated = Option(p + kRowPitch * r, row.setting, r, row.icon, row.label, row.min, row.max, row.style);
        if (r == 0 && activated == 1) {
            flow.menuPos[kOptionsHighlight] = 0;
            Close();
        }
        if (r == 1 && activated == 1) FullscreenFlip();
        if (r == 6) flow.screenshotMode = player.settings[kSetScreenshotMode];
        if (r == 7) flow.debugMode = player.settings[kSetDebugMode];
    }
}

void Drag() {
    if (controls.mdAll == 0 || (controls.kdis[kPointerUse] != 0 && controls.kdis[kPointerUse] != kDragList)) return;
    controls.kdis[kPointerUse] = kDragList;
    int v = static_cast<int>(2.0f * static_cast<float>(controls.msy) + static_cast<float>(flow.menuPos[kOptionsVelocity]));
    flow.menuPos[kOptionsVelocity] = v;
    if (std::abs(v) > 3) controls.kdis[kNoFollow] = kFlicked;
}

void ReleaseLocks() {
    if (!Held(kCtlButton1) && !Held(kCtlButton2)) controls.kdis[kLockButtons] = 0;
    if (!Held(kCtlLeft) && !Held(kCtlRight)) controls.kdis[kLockSides] = 0;
    if (controls.mdAll == 0) controls.kdis[kLockTap] = controls.kdis[kPointerUse] = 0;
}

void MoveHighlight() {
    bool up = Held(kCtlUp), down = Held(kCtlDown);
    if (!up && !down) {
        controls.kdis[kLockUpDown] = 0;
        return;
    }
    if (controls.kdis[kLockUpDown] != 0) return;
    int& highlight = flow.menuPos[kOptionsHighlight];
    if (up && highlight > 0)
        highlight -= 1;
    else if (down && highlight < kRows - 1)
        highlight += 1;
    else
        return;  // the highlight does not wrap
    controls.kdis[kLockUpDown] = 1;
    controls.kdis[kNoFollow] = 0;
    PlaySFX(kSoundMove);
}

void Leave() {
    bool held = Held(kButton3) || Held(kCtlBack);
    if (!held) {
        controls.kdis[kLockLeave] = 0;
        return;
    }
    if (controls.kdis[kLockLeave] != 0) return;
    Close();
    controls.kdis[kNoFollow] = 0;
}

// The highlighted row is scrolled into view unless a flick asked the list to stay put.
void Follow(int y, int row) {
    if (!Highlighted(row) || controls.kdis[kNoFollow] == kFlicked) return;
    if (y < 64)
        flow.menuPos[kOptionsTarget] += 16;
    else if (y >= view.jscrh - 63)
        flow.menuPos[kOptionsTarget] -= 16;
}

void DrawBar(int y, int row, float bx) {
    bool lit = Highlighted(row);
    Ink(row % 9 + 1, lit ? 1.25f : 0.6f);
    Alpha(lit ? 0.75f : 0.5f);
    Rect(bx, static_cast<float>(y - 34), 420, 68, 0, 0);
    if (MouseIn(bx, static_cast<float>(y - 34), 420, 68) != 0 && controls.kdis[kPointerUse] == 0) {
        controls.kdis[kNoFollow] = 0;
        if (!lit) {
            flow.menuPos[kOptionsHighlight] = row;
            controls.kdis[kLockTap] = controls.kdis[kPointerUse] = 1;
            PlaySFX(kSoundMove);
        }
    }
}

void DrawIconAndLabel(int y, int icon, const rt::String& label, float bx) {
    SetCol(0, 0, 0, 0.5f);
    Rect(bx + 1, static_cast<float>(y - 33), 66, 66, 0, 0);
    SetCol(255, 255, 255, 1);
    DrawImg(kOptionsSheet, bx + 33, static_cast<float>(y), icon);
    SetSize(0.5f);
    Text(bx + 4, static_cast<float>(y - 44), label, 0, 1);
    SetSize(1);
}

void Switch(int y, int& value, int row, int style) {
    static const rt::String kOff = "Off   ", kOn = "    On", kStandard = "   Standard", kInverted = "Inverted   ";
    const rt::String& word = style == kStyleInvert ? (value != 0 ? kInverted : kStandard) : (value != 0 ? kOn : kOff);
    float x = static_cast<float>(view.jscrw / 2 + 72);
    Text(x, static_cast<float>(y - 8), word, 1, 1);
    bool pointerFree = controls.kdis[kPointerUse] == 0 || controls.kdis[kPointerUse] == kDragMarks;
    if (Highlighted(row) && MouseIn_Centered(x, static_cast<float>(y), 220, 62) != 0 && controls.kdis[kLockTap] == 0 &&
        pointerFree) {
        value = 1 - value;
        controls.kdis[kLockTap] = controls.kdis[kPointerUse] = 1;
        PlaySFX(kSoundMove);
    }
}

// A volume mark in white; on a highlighted row's bright bar it casts a dark shadow, so that it reads.
void Mark(float x, float y, const rt::String& mark, bool lit) {
    if (lit) {
        SetCol(0, 0, 0, 0.75f);
        Text(x + 2, y + 2, mark, 1, 1);
        SetCol(255, 255, 255, 1);
    }
    Text(x, y, mark, 1, 1);
}

// Eleven marks rising left to right, the current level drawn as "#"; the pointer drags the level.
void Volume(int y, int& value, int row) {
    for (int i = 0; i <= 10; ++i) {
        float x = static_cast<float>(view.jscrw / 2 + 22 * i - 88);
        if (i == value)
            Mark(x, static_cast<float>(y + 2), "#", Highlighted(row));
        else
            Mark(x, static_cast<float>(y + 2 - 2 * i), ".", Highlighted(row));
        if (Highlighted(row) && MouseIn_Centered(x - 6, static_cast<float>(y), 22, 46) != 0) {
            controls.kdis[kPointerUse] = kDragMarks;
            if (i != value) {
                value = i;
                PlaySFX(kSoundMove);
            }
        }
    }
}

// Left and right step the value; button 1 or 2 flips a switch or jumps a volume to its other end.
int KeyInput(int& value, int min, int max) {
    if (Held(kCtlLeft) && controls.kdis[kLockSides] == 0) {
        value -= 1;
        controls.kdis[kLockSides] = 1;
        PlaySFX(kSoundMove);
    }
    if (Held(kCtlRight) && controls.kdis[kLockSides] == 0) {
        value += 1;
        controls.kdis[kLockSides] = 1;
        PlaySFX(kSoundMove);
    }
    value = std::clamp(value, min, max);
    if (controls.kdis[kLockButtons] == 0 && (Held(kCtlButton1) || Held(kCtlButton2))) {
        value = value == min ? max : min;
        PlaySFX(kSoundSelect);
        LockKeys();
        return 1;
    }
    return 0;
}

}  // namespace

int Option(int y, int setting, int row, int icon, const rt::String& label, int min, int max, int style) {
    Follow(y, row);
    if (y < -96 || y > view.jscrh + 96) return 0;
    float bx = static_cast<float>(view.jscrw / 2 - 210);
    DrawBar(y, row, bx);
    DrawIconAndLabel(y, icon, label, bx);
    int& value = player.settings[setting];
    if (min == 0 && max == 1) Switch(y, value, row, style);
    if (min == 0 && max == 10) Volume(y, value, row);
    if (Highlighted(row) && KeyInput(value, min, max) == 1) return 1;
    if (MouseIn(64, static_cast<float>(y - 34), static_cast<float>(view.jscrw - 128), 68) != 0 && controls.kdis[kPointerUse] == 0)
        return Highlighted(row) && row == 0 ? 1 : 0;
    return 0;
}

bool Options() {
    closed = false;
    DrawDriftingBackdrop();
    int p = flow.menuPos[kOptionsPosition];
    Scroll();
    ProcessRows(p);
    if (p + kRowPitch * kRows < view.jscrh / 2) flow.menuPos[kOptionsTarget] += 8;
    Drag();
    ReleaseLocks();
    MoveHighlight();
    Leave();
    return closed;
}

}  // namespace yorv
