// The GLFW backend of the host: one window with its OpenGL context, GLFW's callbacks turned into
// the host's neutral events, and joystick polling. The only code that includes GLFW.
#pragma once

#include <array>
#include <stdexcept>
#include <utility>

#include "host/Platform.h"

struct GLFWwindow;

namespace host {

// No window can be opened (no display, or none that GLFW can use); what() says why in one phrase.
class NoWindow : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Exit status of a game that could not open its window.
constexpr int kNoWindowExitStatus = 1;

class GlfwPlatform final : public Platform {
public:
    // Starts GLFW unless it runs already, and reads the primary display's mode. Throws NoWindow
    // when GLFW cannot start, e.g. without a display.
    GlfwPlatform();
    ~GlfwPlatform() override;
    GlfwPlatform(const GlfwPlatform&) = delete;
    GlfwPlatform& operator=(const GlfwPlatform&) = delete;

    void SetEventSink(EventSink& sink) override { sink_ = &sink; }
    void OpenWindow(int width, int height, int flags) override;
    Size WindowSize() override;
    Size FramebufferSize() override;
    void SwapBuffers() override;
    void PumpEvents(bool wait) override;
    void PollJoysticks() override;
    std::optional<Size> DesktopMode() override { return desktopMode_; }
    void SetSwapInterval(int interval) override;

    // GLFW's callbacks, through the window's user pointer.
    void OnKey(int glfwKey, int action);
    void OnMouseButton(int button, int action);
    void OnCursorPos(double x, double y);
    void Deliver(const Event& event);

private:
    int CountJoysticks();
    // A pointer position in window coordinates in framebuffer pixels, where the game draws.
    std::pair<float, float> ToFramebuffer(double x, double y);
    void InstallCallbacks();

    EventSink* sink_ = nullptr;
    GLFWwindow* window_ = nullptr;
    std::optional<Size> desktopMode_;
    int swapInterval_ = 1;
    std::array<int, input::kJoystickPorts> joystickIds_{};
    int joystickCount_ = -1;  // counted at the first poll and again after a pad came or went
    bool mappingsLoaded_ = false;
};

}  // namespace host
