/*
 * Applies key, mouse, touch and joystick events to one device's state, and answers the game's
 * polls from that state. Each public event call shows the event to the tap first, then applies it.
 * Keyboard keys, mouse buttons, touches and joystick buttons all share one 512-code keyDown and
 * keyHit space. Hits go into a bounded queue, so EndUpdate resets only the codes hit and must run
 * after each update. The free functions forward to the device set by SetInputDevice, which must be
 * set before any of them is called.
 */
#include "input/InputDevice.h"

#include <cstddef>

namespace input {

namespace {
InputDevice* device = nullptr;

// Code 0 is excluded, so KeyHit(0) and KeyDown(0) always return 0.
bool ValidCode(int code) { return code >= 1 && code < kKeyCount; }

}  // namespace

bool ValidCharacter(int c) { return c >= 1 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

void InputDevice::PutKeyHit(int code) {
    // The tap sees every code, even one the range check below then drops.
    if (tap) tap->OnKeyHit(code);
    if (code >= 0 && code < kKeyCount) Hit(code);
}

void InputDevice::Hit(int code) {
    // When the 33-entry queue is full, the hit is dropped along with its keyHit count, so every
    // nonzero keyHit entry has its code queued for EndUpdate to reset.
    if (keyHitCount >= static_cast<int>(keyHitQueue.size())) return;
    ++keyHit[code];
    keyHitQueue[keyHitCount++] = code;
}

void InputDevice::KeyEvent(int event, int data) {
    if (tap) tap->OnKey(event, data);
    ApplyKey(event, data);
}

void InputDevice::ApplyKey(int event, int data) {
    // Typed characters are not key codes: they are checked as characters, not against the keys.
    if (event == event::KeyChar) {
        if (ValidCharacter(data) && charPut < static_cast<int>(charQueue.size())) charQueue[charPut++] = data;
        return;
    }
    if (data < 0 || data >= kKeyCount) return;
    switch (event) {
    case event::KeyDown:
        // A repeated down for a held key is ignored, so holding a key counts one hit, not one per
        // repeat.
        if (keyDown[data]) return;
        keyDown[data] = true;
        Hit(data);
        // The left button and the first touch are one input for the game.
        if (data == 1) {
            keyDown[kTouchBase] = true;
            Hit(kTouchBase);
        } else if (data == kTouchBase) {
            keyDown[1] = true;
            Hit(1);
        }
        break;
    case event::KeyUp:
        // Releases never count as hits, and an up for a key not held changes nothing.
        if (!keyDown[data]) return;
        keyDown[data] = false;
        if (data == 1) keyDown[kTouchBase] = false;
        if (data == kTouchBase) keyDown[1] = false;
        break;
    default:
        break;
    }
}

void InputDevice::SetPointer(int finger, float x, float y) {
    touchX[finger] = x;
    touchY[finger] = y;
    if (finger == 0) {
        mouseX = x;
        mouseY = y;
    }
}

void InputDevice::MouseEvent(int event, int data, float x, float y) {
    if (tap) tap->OnMouse(event, data, x, y);
    switch (event) {
    case event::MouseDown:
        // Button data becomes code 1 + data, so button 0 is code 1, which ApplyKey mirrors to
        // touch 0; ApplyKey's bounds check drops any button past code 511.
        ApplyKey(event::KeyDown, 1 + data);
        SetPointer(0, x, y);
        break;
    case event::MouseUp:
        ApplyKey(event::KeyUp, 1 + data);
        break;
    case event::MouseMove:
        SetPointer(0, x, y);
        break;
    default:
        break;
    }
}

void InputDevice::TouchEvent(int event, int data, float x, float y) {
    if (tap) tap->OnTouch(event, data, x, y);
    // Fingers 0-31 become codes 384-415 (kTouchBase + data), just below kBackKey.
    if (data < 0 || data >= 32) return;
    switch (event) {
    case event::TouchDown:
        ApplyKey(event::KeyDown, kTouchBase + data);
        SetPointer(data, x, y);
        break;
    case event::TouchUp:
        ApplyKey(event::KeyUp, kTouchBase + data);
        break;
    case event::TouchMove:
        SetPointer(data, x, y);
        break;
    default:
        break;
    }
}

void InputDevice::JoystickEvent(int port, const JoyState& state) {
    if (tap) tap->OnJoystick(port, state);
    if (port < 0 || port >= kJoystickPorts) return;
    joyStates[static_cast<std::size_t>(port)] = state;
    for (int b = 0; b < 32; ++b) {
        // Port 1, button 3 gives 256 + 32 + 3 = 291.
        int code = kJoyButtonBase + 32 * port + b;
        // A released button is cleared without a hit, so a hit is counted only on the update where
        // the button goes from up to down.
        if (!state.buttons[static_cast<std::size_t>(b)]) {
            keyDown[code] = false;
        } else if (!keyDown[code]) {
            keyDown[code] = true;
            Hit(code);
        }
    }
}

void InputDevice::EndUpdate() {
    // Characters that GetChar did not read in this update are dropped.
    for (int i = 0; i < keyHitCount; ++i) keyHit[keyHitQueue[i]] = 0;
    keyHitCount = 0;
    charGet = 0;
    charPut = 0;
}

int InputDevice::KeyHit(int code) const { return ValidCode(code) ? keyHit[code] : 0; }
int InputDevice::KeyDown(int code) const { return ValidCode(code) && keyDown[code] ? 1 : 0; }

int InputDevice::GetChar() { return charGet < charPut ? charQueue[charGet++] : 0; }

void SetInputDevice(InputDevice* d) { device = d; }
InputDevice* Device() { return device; }
int KeyHit(int code) { return device->KeyHit(code); }
int KeyDown(int code) { return device->KeyDown(code); }
// Buttons 0-510 map to codes 1-511, as in MouseEvent.
int MouseDown(int button) { return button >= 0 && button <= 510 ? device->KeyDown(1 + button) : 0; }
float MouseX() { return device->MouseX(); }
float MouseY() { return device->MouseY(); }
int TouchDown(int finger) { return ValidCode(kTouchBase + finger) ? device->KeyDown(kTouchBase + finger) : 0; }
float TouchX(int i) { return device->TouchX(i); }
float TouchY(int i) { return device->TouchY(i); }
int JoyDown(int button, int port) {
    // For ports 0-3 and buttons 0-31, OR-ing gives the same code as JoystickEvent's sum: port 1,
    // button 3 gives 256 | 32 | 3 = 291.
    int code = kJoyButtonBase | (port << 5) | button;
    return ValidCode(code) ? device->KeyDown(code) : 0;
}
float JoyX(int index, int port) { return device->JoyX(index, port); }
float JoyY(int index, int port) { return device->JoyY(index, port); }
int GetChar() { return device->GetChar(); }

}  // namespace input
