// Controls: turns the input device's raw state into one table of control values per update
// (keyboard and four joysticks, the keyboard merged into the first joystick's block), captures
// the pointer in virtual-screen units as an on-screen stick, and hit-tests it.
#pragma once

#include <array>

namespace yorv {

// Slots of a control block.
enum ControlSlot {
    kCtlUp = 0,
    kCtlLeft = 3,
    kCtlRight = 5,
    kCtlDown = 8,
    kCtlButton1 = 10,  // buttons 1-6 are slots 10-15
    kCtlButton2 = 11,
    kCtlBack = 20,
    kCtlLeftX = 21,
    kCtlLeftY = 22,
    kCtlRightX = 31,
    kCtlRightY = 32,
    kCtlBackAlias = 99,  // read as kCtlBack
};

// Devices for PlayKey and ControlX besides joysticks 0-3.
enum ControlDevice { kDeviceMerged = -1, kDeviceAll = -2, kDeviceKeyboard = -3 };

inline constexpr int kControlBlock = 100;

// The controls of this update and the release locks. Written by the housekeeping (CapturePointer,
// DoControls); the screens and play set and clear the locks kdis and mdis, and the application
// object the joystick switches.
struct Controls {
    std::array<float, 500> blocks{};  // YORV_Control: block 0 keyboard, blocks 1-4 joysticks 0-3
    // YORV_Touch, in virtual-screen units: 10k, 10k+1, 10k+2 = touch k down, x, y;
    // 100, 101, 102 = any pointer down, primary pointer x, y.
    std::array<float, 128> touch{};
    int mx = 0, my = 0;          // primary pointer position
    int mdAll = 0;               // 1 while the left mouse button or a touch is down
    int mwx = -100, mwy = -100;  // position at the previous update while held, -100 when released
    int msx = 0, msy = 0;        // movement since the previous update while held
    float mPadx = 0, mPady = 0;  // pointer-as-stick values, -1..1
    int mPadcx = -100, mPadcy = 0;  // the pointer stick's centre; mPadcx -100: no centre yet
    int keyPadMouse = 0;         // KeyPadMouse, the device last used: 0 keyboard, 1 joystick, 2 pointer
    std::array<int, 50> kdis{}, mdis{};  // release locks of keys and pointer: 1 until released
    std::array<int, 10> joyDisable{};    // Joy_Disable: 1 ignores joystick n
};
inline Controls controls;

// Housekeeping, once per update: the pointer first, then the control table.
void CapturePointer();
void DoControls();

float PlayKey(int slot, int device);
float ControlX(int device, int stick);
void GuessControlMethod();
// Every kdis and mdis flag to 1: nothing held now counts until released.
void LockKeys();

int MouseIn(float x, float y, float w, float h);
int MouseIn_Centered(float x, float y, float w, float h);
int MouseIn_Radius(float x, float y, float r);

}  // namespace yorv
