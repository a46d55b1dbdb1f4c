// The application module: the game's base class, the delegate that turns host events into calls
// on it, and the small functions the game uses for time, screen size, dates and quitting.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "host/VoGame.h"
#include "runtime/Array.h"
#include "runtime/String.h"

namespace graphics {
class drvGraphics;
}
namespace audio {
class drvAudio;
}
namespace input {
class InputDevice;
}

namespace app {

class App {
public:
    App();
    virtual ~App() = default;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    virtual int OnCreate() { return 0; }
    virtual int OnResume() { return 0; }
    virtual int OnUpdate() { return 0; }
    virtual int OnRender() { return 0; }
    void OnSuspend() {}
    void OnResize() {}
    [[noreturn]] void OnClose();
    [[noreturn]] void OnBack();
};

// Receives the host's events and drives the devices and the application with them.
class GameDelegate final : public host::VoGameDelegate {
public:
    GameDelegate();
    ~GameDelegate() override;

    void StartGame() override;
    void SuspendGame() override;
    void ResumeGame() override;
    void UpdateGame() override;
    void RenderGame() override;
    void KeyEvent(int event, int data) override;
    void MouseEvent(int event, int data, float x, float y) override;
    void TouchEvent(int event, int data, float x, float y) override;
    void MotionEvent(int event, int data, float x, float y, float z) override;
    void DiscardGraphics() override;

    std::unique_ptr<graphics::drvGraphics> graphics;
    std::unique_ptr<audio::drvAudio> audio;
    std::unique_ptr<input::InputDevice> input;
};

class DisplayMode {
public:
    DisplayMode(int width, int height) : width_(width), height_(height) {}
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    int width_, height_;
};

// The game's main function: creates the one application object. Defined by the game.
void voMain();
// Takes ownership of the application object the game created.
void SetApp(std::unique_ptr<App> app);
App* GetApp();
// Ends the process at once with status 0.
[[noreturn]] void EndApp();

void SetUpdateRate(int rate);
int UpdateRate();
int Millisecs();
int DeviceWidth();
int DeviceHeight();
rt::Array<int> GetDate();
void GetDate(rt::Array<int>& date);
rt::String LoadState();
int SaveState(const rt::String& text);
void SetDeviceWindow(int width, int height, int flags);
void ValidateDeviceWindow(bool notify);
void EnumDisplayModes();
const std::vector<DisplayMode>& DisplayModes();
std::optional<DisplayMode> DesktopMode();
void OpenUrl(const rt::String& url);

}  // namespace app
