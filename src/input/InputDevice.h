// The input device: turns the host's events into the state the game polls once per update — keys
// held and hit, typed characters, pointer, touches and joysticks, all in one 512-code space.
#pragma once

#include <array>

namespace input {

// Key codes outside the keyboard's.
constexpr int kKeyCount = 512;
constexpr int kJoyButtonBase = 256;
constexpr int kTouchBase = 384;
// The key of a device's "back" button; pressing it leaves the game.
constexpr int kBackKey = 416;
constexpr int kJoystickPorts = 4;

// Event numbers of KeyEvent, MouseEvent and TouchEvent.
namespace event {
enum : int {
    KeyDown = 1,
    KeyUp = 2,
    KeyChar = 3,
    MouseDown = 4,
    MouseUp = 5,
    MouseMove = 6,
    TouchDown = 7,
    TouchUp = 8,
    TouchMove = 9,
};
}  // namespace event

// A character the device queues: any Unicode scalar value but U+0000, which GetChar uses to say
// the queue is empty.
bool ValidCharacter(int c);

struct JoyState {
    std::array<float, 2> joyX{}, joyY{}, joyZ{};  // index 0: left stick and trigger, 1: right
    std::array<bool, 32> buttons{};
};

// Sees every input delivered to a device, in order, as the device's public calls received it:
// the replay recorder keeps them so a run's input can be delivered again.
class InputTap {
public:
    virtual ~InputTap() = default;
    virtual void OnKey(int event, int data) = 0;
    virtual void OnMouse(int event, int data, float x, float y) = 0;
    virtual void OnTouch(int event, int data, float x, float y) = 0;
    virtual void OnJoystick(int port, const JoyState& state) = 0;
    virtual void OnKeyHit(int code) = 0;
};

class InputDevice {
public:
    void KeyEvent(int event, int data);
    void MouseEvent(int event, int data, float x, float y);
    void TouchEvent(int event, int data, float x, float y);
    // The joystick on port 0-3 as polled before an update: its sticks, and its buttons as keys
    // from kJoyButtonBase + 32 * port.
    void JoystickEvent(int port, const JoyState& state);
    // Ends an update: hits and typed characters are forgotten.
    void EndUpdate();

    void PutKeyHit(int code);
    // The tap sees the calls above from now on; null for none.
    void SetTap(InputTap* t) { tap = t; }
    int KeyHit(int code) const;
    int KeyDown(int code) const;
    float MouseX() const { return mouseX; }
    float MouseY() const { return mouseY; }
    float TouchX(int i) const { return i >= 0 && i < 32 ? touchX[i] : 0.0f; }
    float TouchY(int i) const { return i >= 0 && i < 32 ? touchY[i] : 0.0f; }
    float JoyX(int index, int port) const { return joyStates[port].joyX[index]; }
    float JoyY(int index, int port) const { return joyStates[port].joyY[index]; }
    // The next typed character of this update, or 0.
    int GetChar();

    std::array<JoyState, kJoystickPorts> joyStates{};
    std::array<bool, kKeyCount> keyDown{};
    int keyHitCount = 0;
    std::array<int, 33> keyHitQueue{};
    std::array<int, kKeyCount> keyHit{};
    int charGet = 0;
    int charPut = 0;
    std::array<int, 32> charQueue{};
    float mouseX = 0, mouseY = 0;
    std::array<float, 32> touchX{}, touchY{};

private:
    void ApplyKey(int event, int data);
    void Hit(int code);
    void SetPointer(int finger, float x, float y);

    InputTap* tap = nullptr;
};

// The module's device and its shortcuts; the device is set by the host's start.
void SetInputDevice(InputDevice* device);
InputDevice* Device();
int KeyHit(int code);
int KeyDown(int code);
int MouseDown(int button);
float MouseX();
float MouseY();
int TouchDown(int finger);
float TouchX(int i);
float TouchY(int i);
int JoyDown(int button, int port);
float JoyX(int index, int port);
float JoyY(int index, int port);
int GetChar();

}  // namespace input
