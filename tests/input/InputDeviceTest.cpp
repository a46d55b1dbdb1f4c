/*
 * Tests InputDevice's per-update bookkeeping. KeyHit counts presses since the last EndUpdate,
 * KeyDown reports whether a code is held, and GetChar drains a queue of typed characters. Mouse
 * buttons, touches and joystick buttons share the key-code space with the keyboard. A global
 * device installed with SetInputDevice answers the free functions JoyX, JoyDown and MouseDown.
 */
#include <gtest/gtest.h>

#include "input/InputDevice.h"

using namespace input;

// A KeyDown that repeats without a KeyUp adds no hit. Each up-then-down pair within one update
// adds one, so the two pairs below give 2. EndUpdate clears hits but not held keys.
TEST(InputDeviceTest, HitsCountPressesWithinOneUpdate) {
    InputDevice device;
    device.KeyEvent(event::KeyDown, 65);
    device.KeyEvent(event::KeyDown, 65);  // auto-repeat adds nothing
    EXPECT_EQ(device.KeyHit(65), 1);
    EXPECT_EQ(device.KeyDown(65), 1);
    device.EndUpdate();
    EXPECT_EQ(device.KeyHit(65), 0);
    EXPECT_EQ(device.KeyDown(65), 1);  // held across updates

    device.KeyEvent(event::KeyUp, 65);
    device.KeyEvent(event::KeyDown, 65);
    device.KeyEvent(event::KeyUp, 65);
    device.KeyEvent(event::KeyDown, 65);
    EXPECT_EQ(device.KeyHit(65), 2);
    device.KeyEvent(event::KeyUp, 65);
    EXPECT_EQ(device.KeyDown(65), 0);
}

// Codes 0, 512 and -1 all read 0, so the valid range excludes 0 and stops below 512.
TEST(InputDeviceTest, OutOfRangeCodesReadAsZero) {
    InputDevice device;
    EXPECT_EQ(device.KeyHit(0), 0);
    EXPECT_EQ(device.KeyHit(512), 0);
    EXPECT_EQ(device.KeyDown(-1), 0);
}

// Thirty-four distinct keys go down in one update. Code 72, the 33rd, still counts a hit, but code
// 73, the 34th, does not, even though KeyDown shows it held.
TEST(InputDeviceTest, AtMostThirtyThreeHitsPerUpdate) {
    InputDevice device;
    for (int code = 40; code < 40 + 34; ++code) device.KeyEvent(event::KeyDown, code);
    EXPECT_EQ(device.KeyHit(40 + 32), 1);
    EXPECT_EQ(device.KeyHit(40 + 33), 0);
    EXPECT_EQ(device.KeyDown(40 + 33), 1);
    device.EndUpdate();
    for (int code = 40; code < 40 + 34; ++code) ASSERT_EQ(device.KeyHit(code), 0);
}

// Mouse button 0 is both code 1 and touch 0 at kTouchBase, and mouse button 2 is code 3. Touch 0
// moves the mouse pointer, but touch 3 only updates its own slot.
TEST(InputDeviceTest, LeftButtonAndFirstTouchAreOneInput) {
    InputDevice device;
    device.MouseEvent(event::MouseDown, 0, 12, 34);
    EXPECT_EQ(device.KeyHit(1), 1);
    EXPECT_EQ(device.KeyHit(kTouchBase), 1);
    EXPECT_EQ(device.KeyDown(kTouchBase), 1);
    EXPECT_FLOAT_EQ(device.TouchX(0), 12);
    device.MouseEvent(event::MouseMove, -1, 50, 60);
    EXPECT_FLOAT_EQ(device.TouchY(0), 60);
    device.MouseEvent(event::MouseUp, 0, 99, 99);
    EXPECT_EQ(device.KeyDown(kTouchBase), 0);
    EXPECT_FLOAT_EQ(device.MouseX(), 50);  // a release does not move the pointer

    device.TouchEvent(event::TouchDown, 0, 5, 6);
    EXPECT_EQ(device.KeyDown(1), 1);
    EXPECT_FLOAT_EQ(device.MouseX(), 5);
    device.TouchEvent(event::TouchDown, 3, 7, 8);
    EXPECT_FLOAT_EQ(device.MouseX(), 5);
    EXPECT_FLOAT_EQ(device.TouchX(3), 7);
    device.MouseEvent(event::MouseDown, 2, 0, 0);
    EXPECT_EQ(device.KeyDown(3), 1);  // middle button
}

// Of 40 characters, only 32 are queued. The other 8 are not carried into the next update.
TEST(InputDeviceTest, CharactersQueueUpToThirtyTwoPerUpdate) {
    InputDevice device;
    for (int i = 0; i < 40; ++i) device.KeyEvent(event::KeyChar, 'a' + (i % 26));
    int count = 0;
    while (device.GetChar()) ++count;
    EXPECT_EQ(count, 32);
    device.EndUpdate();
    EXPECT_EQ(device.GetChar(), 0);
}

// Typed characters are any Unicode scalar value, far beyond the key codes; what is none is dropped.
TEST(InputDeviceTest, CharactersAreUnicodeScalarValues) {
    struct Case {
        int code;
        bool queued;
    };
    const Case cases[] = {
        {'a', true},     {0x1FF, true},   {0x200, true},    {0x20AC, true},   // the euro sign
        {0x0416, true},  {0x4E2D, true},  {0x1F600, true},  {0x10FFFF, true}, // Cyrillic, CJK, emoji, the last
        {0xD7FF, true},  {0xE000, true},  {0xD800, false},  {0xDFFF, false},  // either side of the surrogates
        {0x110000, false}, {0, false},    {-1, false},
    };
    // A fresh device for each case keeps a dropped character from being confused with one queued
    // earlier. Surrogates, values above 0x10FFFF, 0 and negatives are rejected, and even 'a' never
    // marks key 65 held.
    for (const Case& c : cases) {
        InputDevice device;
        device.KeyEvent(event::KeyChar, c.code);
        EXPECT_EQ(device.GetChar(), c.queued ? c.code : 0) << std::hex << c.code;
        EXPECT_EQ(device.KeyDown(c.code), 0) << std::hex << c.code;  // a character is not a key
    }
}

// On port 1, button 3 is key code 291 (256 + 32 + 3). A button still held on the next update gives
// no second hit. Ports 4 and -1 are ignored. SetInputDevice(nullptr) at the end keeps the global
// device from outliving this local one.
TEST(InputDeviceTest, JoystickButtonsHitOnceWhileHeldAndKeepToTheirPort) {
    JoyState pad;
    pad.buttons[3] = true;
    pad.joyX[0] = 0.5f;
    InputDevice device;
    SetInputDevice(&device);

    device.JoystickEvent(1, pad);
    EXPECT_EQ(device.KeyHit(256 + 32 + 3), 1);
    EXPECT_FLOAT_EQ(JoyX(0, 1), 0.5f);
    EXPECT_FLOAT_EQ(JoyX(0, 0), 0.0f);
    device.EndUpdate();

    device.JoystickEvent(1, pad);
    EXPECT_EQ(device.KeyHit(256 + 32 + 3), 0);
    EXPECT_EQ(JoyDown(3, 1), 1);
    EXPECT_EQ(JoyDown(3, 0), 0);
    device.EndUpdate();

    pad.buttons[3] = false;
    device.JoystickEvent(1, pad);
    EXPECT_EQ(JoyDown(3, 1), 0);
    device.JoystickEvent(4, pad);  // no such port
    device.JoystickEvent(-1, pad);
    EXPECT_EQ(MouseDown(600), 0);
    SetInputDevice(nullptr);
}
