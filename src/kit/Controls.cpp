/*
 * Builds one table of control values per update and a pointer that can act as a stick. DoControls
 * reads the keyboard and four joysticks into Held values, and WriteBlock turns each one into a
 * 100-float block of controls.blocks. When flow.mixControls is 1, MergeKeyboard then adds the
 * keyboard block into block 1. CapturePointer is meant to run first: it copies mouse and touch
 * state into controls.touch in units and moves a drag-to-steer pointer stick whose centre persists
 * across updates. The left-stick slots also persist between updates, because ClearBlock skips
 * them. PlayKey and ControlX read the blocks back by device, and the MouseIn functions hit-test
 * the touch entries.
 */
#include "kit/Controls.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "kit/Draw.h"
#include "kit/Ports.h"
#include "kit/State.h"

namespace yorv {

namespace {

// Sentinel for "no position"; later tests use kNone + 1, so any value of -99 or more counts as
// set.
constexpr int kNone = -100;
constexpr int kTouches = 10;
// Touch slots after the ten touches, which take 10 floats each (0-99).
constexpr int kAnyDown = 100, kPrimaryX = 101, kPrimaryY = 102;
constexpr float kDeadZone = 0.3f;
constexpr float kRamp = 0.4f;
// With kRamp 0.4, holding a direction reaches 1 in three updates (0.4, 0.8, then 1.2 clamped to
// 1); releasing returns to 0 in four (0.75, 0.5, 0.25, 0).
constexpr float kFallBack = 0.25f;

// What one device holds this update, before it is turned into slot values.
struct Held {
    bool up = false, down = false, left = false, right = false;
    std::array<bool, 6> buttons{};
    bool back = false;
    float x = 0, y = 0;  // left stick after the dead zone
};

// Stops at the first code that is down.
bool AnyKeyDown(std::initializer_list<int> codes) {
    for (int code : codes)
        if (Input().KeyDown(code)) return true;
    return false;
}

Held ReadKeyboard() {
    Held held;
    held.up = AnyKeyDown({38, 87, 104});
    held.down = AnyKeyDown({40, 83, 98, 101});
    held.left = AnyKeyDown({37, 65, 100});
    held.right = AnyKeyDown({39, 68, 102});
    held.buttons = {AnyKeyDown({90, 74, 32, 13}), AnyKeyDown({88, 75, 17}), AnyKeyDown({67, 76, 16}),
                    AnyKeyDown({86, 73}),         AnyKeyDown({66, 85}),     AnyKeyDown({78, 79})};
    held.back = AnyKeyDown({27, 192, 46, 8});
    return held;
}

// Port n's buttons are the 32 codes from kJoyButtonBase + 32 * n. The right stick goes straight
// into the block, which DoControls has already cleared, and only when it is past the dead zone.
Held ReadJoystick(int port, float* block) {
    const input::InputDevice& device = Input();
    auto button = [&device, port](int n) { return device.KeyDown(input::kJoyButtonBase + 32 * port + n) != 0; };
    Held held;
    for (int n = 0; n < 6; ++n) held.buttons[n] = button(n);
    held.back = button(6) || button(7) || button(14);
    held.left = button(8);
    held.up = button(9);
    held.right = button(10);
    held.down = button(11);

    float rx = device.JoyX(1, port), ry = device.JoyY(1, port);
    if (player.settings[kSetInvertRightStick] == 1) ry = -ry;
    // One axis past the dead zone writes both axes, so a sideways push also records its small y.
    if (std::fabs(rx) > kDeadZone || std::fabs(ry) > kDeadZone) {
        block[kCtlRightX] = rx;
        block[kCtlRightY] = ry;
    }
    held.x = device.JoyX(0, port);
    held.y = device.JoyY(0, port);
    if (player.settings[kSetInvertLeftStick] == 1) held.y = -held.y;
    // Zeroed only when both axes are inside: (0.2, 0.5) is kept whole.
    if (std::fabs(held.x) < kDeadZone && std::fabs(held.y) < kDeadZone) held.x = held.y = 0;
    return held;
}

// Moves 0.25 towards 0 without crossing it: 0.1 gives 0, and -0.6 gives -0.35.
float TowardZero(float value) {
    if (value > 0) return std::max(value - kFallBack, 0.0f);
    return std::min(value + kFallBack, 0.0f);
}

// The left-stick slots are left alone so that the ramped values carry over to the next update.
void ClearBlock(float* block) {
    for (int slot : {kCtlUp, kCtlLeft, kCtlRight, kCtlDown, kCtlBack, kCtlRightX, kCtlRightY}) block[slot] = 0;
    for (int slot = kCtlButton1; slot < kCtlButton1 + 6; ++slot) block[slot] = 0;
}

// Left-stick slots: the directions ramp them up and let them fall back; a stick overrides.
void ApplyStick(const Held& held, float* block) {
    float& sx = block[kCtlLeftX];
    float& sy = block[kCtlLeftY];
    // Decays only when neither a direction nor the stick acts on that axis.
    if (!held.left && !held.right && held.x == 0) sx = TowardZero(sx);
    if (!held.up && !held.down && held.y == 0) sy = TowardZero(sy);
    if (held.left) sx -= kRamp;
    if (held.right) sx += kRamp;
    if (held.up) sy -= kRamp;
    if (held.down) sy += kRamp;
    sx = std::clamp(sx, -1.0f, 1.0f);
    sy = std::clamp(sy, -1.0f, 1.0f);
    // A stick past the dead zone replaces both ramped values: held (0.5, 0.1) gives sx 0.5 and sy
    // 0.1.
    if (std::fabs(held.x) >= kDeadZone || std::fabs(held.y) >= kDeadZone) {
        sx = held.x;
        sy = held.y;
    }
}

void WriteBlock(const Held& held, float* block) {
    for (int n = 0; n < 6; ++n) block[kCtlButton1 + n] = held.buttons[n] ? 1.0f : 0.0f;
    block[kCtlBack] = held.back ? 1.0f : 0.0f;
    ApplyStick(held, block);
    // A direction slot is 1 for the held direction or for the stick past the dead zone on that
    // side.
    block[kCtlUp] = held.up || held.y < -kDeadZone ? 1.0f : 0.0f;
    block[kCtlLeft] = held.left || held.x < -kDeadZone ? 1.0f : 0.0f;
    block[kCtlRight] = held.right || held.x > kDeadZone ? 1.0f : 0.0f;
    block[kCtlDown] = held.down || held.y > kDeadZone ? 1.0f : 0.0f;
}

// Runs after every block is written. Slot sums can reach 2 (a button on both devices); only the
// left stick is clamped.
void MergeKeyboard() {
    float* keyboard = &controls.blocks[0];
    float* merged = &controls.blocks[kControlBlock];
    for (int s = 0; s < kControlBlock; ++s) merged[s] += keyboard[s];
    merged[kCtlLeftX] = std::clamp(merged[kCtlLeftX], -1.0f, 1.0f);
    merged[kCtlLeftY] = std::clamp(merged[kCtlLeftY], -1.0f, 1.0f);
}

// Block index for a device, with -1 for anything else; PlayKey handles kDeviceAll before calling
// this.
int BlockOf(int device) {
    if (device == kDeviceKeyboard) return 0;
    if (device == kDeviceMerged) return flow.mixControls == 1 ? 1 : 0;
    if (device >= 0 && device <= 3) return device + 1;
    return -1;
}

// Pointer-as-stick on one axis: a 64-unit radius around the centre, which is dragged 8 units per
// update towards a pointer further away.
void PadAxis(int position, int& centre, float& value) {
    // 0.015625 is 1/64. A pointer 96 units right of the centre gives p 1.5, so the value is 1 and
    // the centre moves to 8.
    float p = static_cast<float>(position - centre) * 0.015625f;
    if (p < -1) {
        value = -1;
        centre -= 8;
    } else if (p > 1) {
        value = 1;
        centre += 8;
    } else {
        value = p;
    }
}

// Device pixels to units. Before the first render the scale is still 0; positions then stay in
// pixels instead of becoming infinite.
float ToUnits(float pixels) { return view.scale > 0 ? pixels / view.scale : pixels; }

}  // namespace

void CapturePointer() {
    const input::InputDevice& device = Input();
    // The mouse is read first; the lowest-numbered touch that is down then replaces it as the
    // primary pointer.
    controls.touch[kAnyDown] = device.KeyDown(1) ? 1.0f : 0.0f;
    controls.touch[kPrimaryX] = ToUnits(device.MouseX());
    controls.touch[kPrimaryY] = ToUnits(device.MouseY());
    bool lowerDown = false;
    for (int k = 0; k < kTouches; ++k) {
        // Only the down flag is cleared; a released touch keeps its last x and y.
        controls.touch[10 * k] = 0;
        if (!device.KeyDown(input::kTouchBase + k)) continue;
        controls.touch[10 * k] = 1;
        controls.touch[10 * k + 1] = ToUnits(device.TouchX(k));
        controls.touch[10 * k + 2] = ToUnits(device.TouchY(k));
        if (!lowerDown) {
            controls.touch[kAnyDown] = 1;
            controls.touch[kPrimaryX] = controls.touch[10 * k + 1];
            controls.touch[kPrimaryY] = controls.touch[10 * k + 2];
        }
        lowerDown = true;
    }
    // The integer copies truncate the unit positions.
    controls.mdAll = static_cast<int>(controls.touch[kAnyDown]);
    controls.mx = static_cast<int>(controls.touch[kPrimaryX]);
    controls.my = static_cast<int>(controls.touch[kPrimaryY]);
    if (controls.mdAll > 0) {
        // The first held update centres the stick on the pointer, so it starts at 0.
        if (controls.mPadcx == kNone) {
            controls.mPadcx = controls.mx;
            controls.mPadcy = controls.my;
        }
        if (controls.mPadcx >= kNone + 1 && flow.allowMouseControl == 1) {
            PadAxis(controls.mx, controls.mPadcx, controls.mPadx);
            PadAxis(controls.my, controls.mPadcy, controls.mPady);
        }
        // msx and msy change only from the second held update on; on the first they keep their old
        // values.
        if (controls.mwx >= kNone + 1) {
            controls.msx = controls.mx - controls.mwx;
            controls.msy = controls.my - controls.mwy;
        }
        controls.mwx = controls.mx;
        controls.mwy = controls.my;
    } else {
        // Release forgets the previous position and the centre; mPadx and mPady keep their last
        // values.
        controls.mwx = controls.mwy = kNone;
        controls.mPadcx = kNone;
        controls.mdis[0] = 0;
    }
}

void DoControls() {
    // Block 0 is the keyboard; blocks 1-4 are joysticks 0-3.
    for (int b = 0; b < 5; ++b) {
        float* block = &controls.blocks[kControlBlock * b];
        ClearBlock(block);
        WriteBlock(b == 0 ? ReadKeyboard() : ReadJoystick(b - 1, block), block);
        // A disabled joystick is still read, then slots 0 to kCtlRightY are zeroed, including the
        // ramped left stick.
        if (b > 0 && controls.joyDisable[b - 1] == 1) std::fill(block, block + kCtlRightY + 1, 0.0f);
    }
    if (flow.mixControls == 1) MergeKeyboard();
}

// kDeviceAll sums the five blocks, so it can exceed 1. A device BlockOf does not know reads 0.
float PlayKey(int slot, int device) {
    if (slot == kCtlBackAlias) slot = kCtlBack;
    if (device == kDeviceAll) {
        float sum = 0;
        for (int b = 0; b < 5; ++b) sum += controls.blocks[kControlBlock * b + slot];
        return sum;
    }
    int block = BlockOf(device);
    return block < 0 ? 0.0f : controls.blocks[kControlBlock * block + slot];
}

float ControlX(int device, int stick) {
    // While the pointer is down, the merged device and joystick 0 report the pointer stick
    // whatever stick is asked. Otherwise stick 0 reads slot 21 and stick 1 reads slot 31.
    if ((device == kDeviceMerged || device == 0) && controls.mdAll >= 1) return controls.mPadx;
    return PlayKey(kCtlLeftX + 10 * stick, device);
}

// Any of buttons 1-4 in the keyboard block gives 0, otherwise 1; a pointer down overrides both
// with 2.
void GuessControlMethod() {
    controls.keyPadMouse = 1;
    for (int slot = kCtlButton1; slot <= kCtlButton1 + 3; ++slot)
        if (controls.blocks[slot] != 0) controls.keyPadMouse = 0;
    if (controls.mdAll > 0) controls.keyPadMouse = 2;
}

void LockKeys() {
    controls.kdis.fill(1);
    controls.mdis.fill(1);
}

// Only touches flagged down are tested, not the mouse; the edges count as inside.
int MouseIn(float x, float y, float w, float h) {
    for (int k = 0; k < kTouches; ++k) {
        if (controls.touch[10 * k] != 1) continue;
        float tx = controls.touch[10 * k + 1], ty = controls.touch[10 * k + 2];
        if (tx >= x && tx <= x + w && ty >= y && ty <= y + h) return 1;
    }
    return 0;
}

int MouseIn_Centered(float x, float y, float w, float h) { return MouseIn(x - w * 0.5f, y - h * 0.5f, w, h); }

// Inclusive: a touch exactly r away counts.
int MouseIn_Radius(float x, float y, float r) {
    for (int k = 0; k < kTouches; ++k) {
        if (controls.touch[10 * k] != 1) continue;
        float dx = x - controls.touch[10 * k + 1], dy = y - controls.touch[10 * k + 2];
        if (std::sqrt(dx * dx + dy * dy) <= r) return 1;
    }
    return 0;
}

}  // namespace yorv
