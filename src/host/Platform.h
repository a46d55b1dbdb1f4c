// What the host needs from a window system: one window with its OpenGL context, its events, its
// buffers and the display's mode. host/glfw/ holds the one implementation; nothing else in
// the engine or the game talks to the window system.
#pragma once

#include <optional>

#include "host/Event.h"

namespace host {

struct Size {
    int width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

// Window flags of OpenWindow.
namespace window {
enum : int {
    FullScreen = 1,
    Resizable = 2,
    Decorated = 4,
    Floating = 8,
    DepthBuffer = 16,
    SingleBuffered = 32,
    SecondMonitor = 64,
};
}  // namespace window

class Platform {
public:
    virtual ~Platform() = default;

    // Where events go from now on.
    virtual void SetEventSink(EventSink& sink) = 0;
    // Opens a window and makes its new OpenGL context current; an open window is closed first,
    // after a KeyUp for every key still held in it. Full screen takes the current mode of the
    // monitor the window was on, whatever the size asked. A window that cannot be made ends the
    // process.
    virtual void OpenWindow(int width, int height, int flags) = 0;
    // The window's size as the window system reports it now, which may run ahead of the Resize
    // events delivered so far.
    virtual Size WindowSize() = 0;
    // The window's drawable size in pixels, larger than WindowSize on a scaled screen.
    virtual Size FramebufferSize() = 0;
    virtual void SwapBuffers() = 0;
    // Delivers the pending events, after waiting for one when wait is set, then a Focus event.
    virtual void PumpEvents(bool wait) = 0;
    // Delivers a Joystick event for each connected joystick, ports counted from 0; after a pad
    // came or went, first an idle one for each port taken before.
    virtual void PollJoysticks() = 0;
    // The primary display's size when the backend began.
    virtual std::optional<Size> DesktopMode() = 0;
    // Frames per vertical blank for this and later windows; -1 leaves the driver's choice.
    virtual void SetSwapInterval(int interval) = 0;
};

}  // namespace host
