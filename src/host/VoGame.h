// The platform-neutral host: life-cycle flags and the guarded forwarding of every event to the
// game's delegate. The GLFW host derives from it.
#pragma once

#include <optional>
#include <vector>

#include "runtime/String.h"

namespace host {

// Receiver of all life-cycle and input events; every default does nothing.
class VoGameDelegate {
public:
    virtual ~VoGameDelegate() = default;
    virtual void StartGame() {}
    virtual void SuspendGame() {}
    virtual void ResumeGame() {}
    virtual void UpdateGame() {}
    virtual void RenderGame() {}
    virtual void KeyEvent(int /*event*/, int /*data*/) {}
    virtual void MouseEvent(int /*event*/, int /*data*/, float /*x*/, float /*y*/) {}
    virtual void TouchEvent(int /*event*/, int /*data*/, float /*x*/, float /*y*/) {}
    virtual void MotionEvent(int /*event*/, int /*data*/, float /*x*/, float /*y*/, float /*z*/) {}
    virtual void DiscardGraphics() {}
};

struct VoDisplayMode {
    int width = 0, height = 0;
};

class VoGame {
public:
    VoGame();
    virtual ~VoGame();
    VoGame(const VoGame&) = delete;
    VoGame& operator=(const VoGame&) = delete;

    void SetDelegate(VoGameDelegate* delegate) { delegate_ = delegate; }
    VoGameDelegate* Delegate() const { return delegate_; }
    void SetKeyboardEnabled(bool enabled) { keyboardEnabled_ = enabled; }
    bool KeyboardEnabled() const { return keyboardEnabled_; }
    virtual void SetUpdateRate(int rate) { updateRate_ = rate; }
    int UpdateRate() const { return updateRate_; }
    bool Started() const { return started_; }
    bool Suspended() const { return suspended_; }
    virtual int Millisecs() { return 0; }
    // Writes year, month, day, hour, minute, second and 0 ms as far as the array reaches.
    static void GetDate(int* values, int count);

    // The window's size as the window system reports it now, before the size events arrive.
    virtual VoDisplayMode WindowSize() { return {}; }
    virtual int GetDeviceWidth() { return 0; }
    virtual int GetDeviceHeight() { return 0; }
    virtual void SetDeviceWindow(int /*width*/, int /*height*/, int /*flags*/) {}
    virtual std::vector<VoDisplayMode> GetDisplayModes() { return {}; }
    virtual std::optional<VoDisplayMode> GetDesktopMode() { return std::nullopt; }
    virtual void SetSwapInterval(int /*interval*/) {}
    virtual void SetMouseVisible(bool /*visible*/) {}
    virtual void OpenUrl(const rt::String& /*url*/) {}

    // Life-cycle and input events, forwarded to the delegate under the rules of the life cycle.
    void StartGame();
    void SuspendGame();
    void ResumeGame();
    void UpdateGame();
    void RenderGame();
    void KeyEvent(int event, int data);
    void MouseEvent(int event, int data, float x, float y);
    void TouchEvent(int event, int data, float x, float y);
    void MotionEvent(int event, int data, float x, float y, float z);
    void DiscardGraphics();

protected:
    int updateRate_ = 0;
    bool started_ = false;
    bool suspended_ = false;

private:
    template <typename Call>
    void Forward(Call&& call);

    VoGameDelegate* delegate_ = nullptr;
    bool keyboardEnabled_ = false;
};

// The one host of the process, or null before it exists.
VoGame* Game();

// Reports an exception that escaped the game and ends the process with the error status.
[[noreturn]] void Die();

}  // namespace host
