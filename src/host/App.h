// The application module: the game's base class, and the small functions the game uses for time,
// the window and quitting. The functions ask the running host; without one (tools and tests) the
// clock and the window size stand at 0.
#pragma once

#include <optional>

namespace app {

// The game derives from this; the host calls it from its one thread.
class App {
public:
    App() = default;
    virtual ~App() = default;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // After the window, the renderer, the sound and the input device exist.
    virtual int OnCreate() { return 0; }
    virtual void OnSuspend() {}
    virtual int OnResume() { return 0; }
    virtual int OnUpdate() { return 0; }
    virtual int OnRender() { return 0; }
    virtual void OnResize() {}
    // The window's close button, and a device's "back" key: both end the process by default.
    virtual void OnClose();
    virtual void OnBack();
};

class DisplayMode {
public:
    DisplayMode(int width, int height) : width_(width), height_(height) {}
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    int width_, height_;
};

// Ends the process at once with status 0.
[[noreturn]] void EndApp();

// Updates per second of the main loop; 0 runs one update per frame.
void SetUpdateRate(int rate);
int Millisecs();
// The window's size as the game sees it during this update or frame.
int DeviceWidth();
int DeviceHeight();
// Opens a new window (flags as host::window); every texture is rebuilt in its new context.
void SetDeviceWindow(int width, int height, int flags);
// The display's mode when the game began; the window's size when the display does not say.
std::optional<DisplayMode> DesktopMode();

}  // namespace app
