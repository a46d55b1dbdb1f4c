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
extern std::array<float, 500> YORV_Control;  // block 0 keyboard, blocks 1-4 joysticks 0-3

// Pointer state in virtual-screen units. YORV_Touch: 10k, 10k+1, 10k+2 = touch k down, x, y;
// 100, 101, 102 = any pointer down, primary pointer x, y.
extern std::array<float, 128> YORV_Touch;
extern int mx, my;          // primary pointer position
extern int mdAll;           // 1 while the left mouse button or a touch is down
extern int mwx, mwy;        // position at the previous update while held, -100 when released
extern int msx, msy;        // movement since the previous update while held
extern float mPadx, mPady;  // pointer-as-stick values, -1..1
extern int mPadcx, mPadcy;  // the pointer stick's centre; mPadcx -100: no centre yet
extern int KeyPadMouse;     // device last used: 0 keyboard, 1 joystick, 2 pointer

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
