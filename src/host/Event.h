// Platform events as one neutral record. The window backend turns what its window system reports
// into these, scripts inject the same records, and the host handles all of them in one place
// (Host::HandleEvent), so recorded input can be fed back without any window system.
#pragma once

#include "input/InputDevice.h"

namespace host {

enum class EventKind {
    KeyDown,    // code: game key code; repeats arrive as further KeyDowns
    KeyUp,      // code: game key code
    Char,       // code: Unicode code point typed
    MouseDown,  // code: button 0-2, at x, y
    MouseUp,    // code: button 0-2, at x, y
    MouseMove,  // x, y
    TouchDown,  // code: finger 0-31, at x, y
    TouchUp,    // code: finger 0-31, at x, y
    TouchMove,  // code: finger 0-31, at x, y
    Joystick,   // code: port 0-3, joystick: its axes and buttons as polled before an update
    Focus,      // code: 1 when the window has the keyboard focus, 0 when not
    Resize,     // width, height: the framebuffer's new size in pixels, where the game draws
    Close,      // the window's close button
};

struct Event {
    EventKind kind = EventKind::KeyDown;
    int code = 0;
    float x = 0, y = 0;         // framebuffer pixels, origin top left
    int width = 0, height = 0;  // Resize
    input::JoyState joystick{};  // Joystick
};

// Where a backend delivers its events.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void HandleEvent(const Event& event) = 0;
};

// The character a key press also types (editing keys, the arrows and Insert), on every repeat;
// 0 for none.
int KeyToChar(int code);

}  // namespace host
