// The GLFW host: one window with its OpenGL context, the fixed-rate main loop, the translation
// of GLFW's callbacks into host events, joystick polling, and the automation of scripted runs.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "host/Options.h"
#include "host/Schedule.h"
#include "host/VoGame.h"
#include "input/InputDevice.h"

struct GLFWwindow;

namespace host {

class VoGlfwGame : public VoGame, public input::JoystickSource {
public:
    explicit VoGlfwGame(const LaunchOptions& options = {});
    ~VoGlfwGame() override;

    void SetUpdateRate(int rate) override;
    int Millisecs() override;
    double GetTime();
    VoDisplayMode WindowSize() override;
    int GetDeviceWidth() override { return width_; }
    int GetDeviceHeight() override { return height_; }
    void SetDeviceWindow(int width, int height, int flags) override;
    std::vector<VoDisplayMode> GetDisplayModes() override;
    std::optional<VoDisplayMode> GetDesktopMode() override;
    void SetSwapInterval(int interval) override;
    void SetMouseVisible(bool visible) override;
    void OpenUrl(const rt::String& url) override;
    int CountJoysticks(bool update);
    bool PollJoystick(int port, input::JoyState& state) override;

    GLFWwindow* Window() const { return window_; }
    // The main loop; returns when GLFW's close flag is set.
    void Run();

    // The paths GLFW's callbacks take, also used by scripted input.
    void OnKey(int glfwKey, int action);
    void DeliverKey(int code, bool pressed);
    void OnMouseButton(int button, int action, float x, float y);
    void OnCursorPos(float x, float y);
    void OnWindowSize(int width, int height);
    void OnWindowClose();

private:
    void PumpEvents();
    void RunUpdate();
    void RenderFrame();
    void DeliverScriptEvents(int update);
    void SaveScreenshot(const std::string& file);
    void InstallCallbacks();

    LaunchOptions options_;
    std::unique_ptr<LoopClock> clock_;
    UpdateSchedule schedule_;
    std::array<int, 6> desktopMode_{};
    GLFWwindow* window_ = nullptr;
    int width_ = 0, height_ = 0;
    int swapInterval_ = 1;
    bool focusSeen_ = true;
    std::array<int, 4> joystickIds_{};
    int joystickCount_ = 0;
    bool joysticksCounted_ = false;

    int updatesDone_ = 0;
    size_t nextScriptEvent_ = 0;
    std::vector<std::string> screenshotsDue_;
    bool endAfterRender_ = false;
};

// The game's own host: runs the game from the process entry.
class VoTavrenGame : public VoGlfwGame {
public:
    using VoGlfwGame::VoGlfwGame;
    static int Main(int argc, char** argv);
};

}  // namespace host
