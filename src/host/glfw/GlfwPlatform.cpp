#include "host/glfw/GlfwPlatform.h"

#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "host/glfw/GamepadMappings.h"
#include "host/glfw/KeyMap.h"
#include "io/Files.h"
#include "render/ImageFile.h"
#include "runtime/String.h"
#include "sys/Platform.h"

namespace host {

namespace {

void OnGlfwError(int error, const char* message) { std::fprintf(stderr, "orvanel: GLFW error %i: %s\n", error, message); }

// While one exists, GLFW's errors are kept instead of printed: a failure to start or to open the
// window is then reported once, in the game's own words.
class KeptGlfwError {
public:
    KeptGlfwError() {
        kept_.clear();
        glfwSetErrorCallback(Keep);
    }
    ~KeptGlfwError() { glfwSetErrorCallback(OnGlfwError); }
    KeptGlfwError(const KeptGlfwError&) = delete;
    KeptGlfwError& operator=(const KeptGlfwError&) = delete;

    // Why no window can be opened: the usual cause in plain words, else what GLFW said.
    static std::string Reason() {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if ((!display || !*display) && (!wayland || !*wayland)) return "no display (is DISPLAY set?)";
        return kept_.empty() ? "unknown GLFW error" : kept_;
    }

private:
    static void Keep(int, const char* message) {
        if (kept_.empty()) kept_ = message;
    }
    static inline std::string kept_;
};

GlfwPlatform& Of(GLFWwindow* window) { return *static_cast<GlfwPlatform*>(glfwGetWindowUserPointer(window)); }

void OnKeyCallback(GLFWwindow* window, int key, int, int action, int) { Of(window).OnKey(key, action); }
void OnCharCallback(GLFWwindow* window, unsigned int codepoint) {
    Of(window).Deliver({.kind = EventKind::Char, .code = static_cast<int>(codepoint)});
}
void OnMouseButtonCallback(GLFWwindow* window, int button, int action, int) { Of(window).OnMouseButton(button, action); }
void OnCursorPosCallback(GLFWwindow* window, double x, double y) { Of(window).OnCursorPos(x, y); }
// The game draws in framebuffer pixels, which a scaled screen makes larger than the window's size.
void OnFramebufferSizeCallback(GLFWwindow* window, int width, int height) {
    Of(window).Deliver({.kind = EventKind::Resize, .width = width, .height = height});
}
// Pads come and go while the game runs; the ports are counted again at the next poll.
bool joysticksChanged = false;
void OnJoystickCallback(int, int) { joysticksChanged = true; }

// The monitor holding the window's centre; the primary one when there is no window or it is
// on none.
GLFWmonitor* MonitorOf(GLFWwindow* window) {
    if (!window) return glfwGetPrimaryMonitor();
    int x = 0, y = 0, width = 0, height = 0;
    glfwGetWindowPos(window, &x, &y);
    glfwGetWindowSize(window, &width, &height);
    int cx = x + width / 2, cy = y + height / 2;
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    for (int i = 0; i < count; ++i) {
        int mx = 0, my = 0;
        glfwGetMonitorPos(monitors[i], &mx, &my);
        const GLFWvidmode* mode = glfwGetVideoMode(monitors[i]);
        if (mode && cx >= mx && cx < mx + mode->width && cy >= my && cy < my + mode->height) return monitors[i];
    }
    return glfwGetPrimaryMonitor();
}
void OnWindowCloseCallback(GLFWwindow* window) { Of(window).Deliver({.kind = EventKind::Close}); }

// The game's icon from its data folder, at the sizes title bars, task bars and window lists use.
void SetWindowIcon(GLFWwindow* window) {
    std::vector<graphics::ImageData> images;
    for (int size : {16, 32, 48, 64, 128}) {
        std::optional<graphics::ImageData> image =
            graphics::LoadImageData(io::FixDataPath(rt::String::FromUtf8("icon/" + std::to_string(size) + ".png")));
        if (image && image->components == 4) images.push_back(std::move(*image));
    }
    std::vector<GLFWimage> icons;
    for (graphics::ImageData& image : images) icons.push_back({image.width, image.height, image.pixels.get()});
    if (!icons.empty()) glfwSetWindowIcon(window, static_cast<int>(icons.size()), icons.data());
}

// The game cannot go on without its window: when none can be made it ends with one line saying why.
GLFWwindow* CreateWindowOrExit(int width, int height, GLFWmonitor* monitor) {
    KeptGlfwError kept;
    if (GLFWwindow* window = glfwCreateWindow(width, height, "Orvanel", monitor, nullptr)) return window;
    std::fprintf(stderr, "orvanel: cannot open a window: %s\n", KeptGlfwError::Reason().c_str());
    sys::ExitProcess(kNoWindowExitStatus);
}

}  // namespace

GlfwPlatform::GlfwPlatform() {
    {
        KeptGlfwError kept;
        if (!glfwInit()) throw NoWindow(KeptGlfwError::Reason());
    }
    if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) {
        if (const GLFWvidmode* mode = glfwGetVideoMode(monitor); mode && mode->width > 0)
            desktopMode_ = Size{mode->width, mode->height};
    }
}

// GLFW stays initialised: the game ends without unwinding, and a test that makes several
// platforms keeps the OpenGL driver loaded instead of unloading it under the leak checker.
GlfwPlatform::~GlfwPlatform() {
    if (window_) glfwDestroyWindow(window_);
}

void GlfwPlatform::Deliver(const Event& event) {
    if (sink_) sink_->HandleEvent(event);
}

void GlfwPlatform::OpenWindow(int width, int height, int flags) {
    GLFWmonitor* monitor = nullptr;
    if (flags & window::FullScreen) {
        int count = 0;
        GLFWmonitor** monitors = glfwGetMonitors(&count);
        monitor = (flags & window::SecondMonitor) && count > 1 ? monitors[1] : MonitorOf(window_);
    }
    if (window_) {
        // No key may stay down in the game across the switch.
        for (int key = 0; key <= GLFW_KEY_LAST; ++key) {
            int code = TransKey(key);
            if (code != 0 && glfwGetKey(window_, key) == GLFW_PRESS) Deliver({.kind = EventKind::KeyUp, .code = code});
        }
        glfwDestroyWindow(window_);
        window_ = nullptr;
    }
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_ALPHA_BITS, 0);
    glfwWindowHint(GLFW_DEPTH_BITS, (flags & window::DepthBuffer) ? 32 : 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    glfwWindowHint(GLFW_RESIZABLE, (flags & window::Resizable) ? 1 : 0);
    glfwWindowHint(GLFW_DECORATED, (flags & window::Decorated) ? 1 : 0);
    glfwWindowHint(GLFW_FLOATING, (flags & window::Floating) ? 1 : 0);
    glfwWindowHint(GLFW_VISIBLE, (flags & window::FullScreen) ? 1 : 0);
    glfwWindowHint(GLFW_DOUBLEBUFFER, (flags & window::SingleBuffered) ? 0 : 1);
    glfwWindowHint(GLFW_SAMPLES, 0);
    if (monitor) {
        // The monitor's current mode: full screen then never switches the display's mode or rate.
        if (const GLFWvidmode* mode = glfwGetVideoMode(monitor)) {
            glfwWindowHint(GLFW_REFRESH_RATE, mode->refreshRate);
            width = mode->width;
            height = mode->height;
        }
        window_ = CreateWindowOrExit(width, height, monitor);
        SetWindowIcon(window_);
    } else {
        // Made hidden and shown once centred on the display, so it never appears elsewhere.
        window_ = CreateWindowOrExit(width, height, nullptr);
        SetWindowIcon(window_);  // before it is shown: some window managers read it only then
        Size desktop = desktopMode_.value_or(Size{});
        glfwSetWindowPos(window_, (desktop.width - width) / 2, (desktop.height - height) / 2);
        glfwShowWindow(window_);
    }
    glfwMakeContextCurrent(window_);
    if (swapInterval_ >= 0) glfwSwapInterval(swapInterval_);
    InstallCallbacks();
}

void GlfwPlatform::InstallCallbacks() {
    glfwSetWindowUserPointer(window_, this);
    glfwSetKeyCallback(window_, OnKeyCallback);
    glfwSetCharCallback(window_, OnCharCallback);
    glfwSetMouseButtonCallback(window_, OnMouseButtonCallback);
    glfwSetCursorPosCallback(window_, OnCursorPosCallback);
    glfwSetWindowCloseCallback(window_, OnWindowCloseCallback);
    glfwSetFramebufferSizeCallback(window_, OnFramebufferSizeCallback);
}

Size GlfwPlatform::WindowSize() {
    Size size;
    if (window_) glfwGetWindowSize(window_, &size.width, &size.height);
    return size;
}

Size GlfwPlatform::FramebufferSize() {
    Size size;
    if (window_) glfwGetFramebufferSize(window_, &size.width, &size.height);
    return size;
}

void GlfwPlatform::SwapBuffers() { glfwSwapBuffers(window_); }

void GlfwPlatform::PumpEvents(bool wait) {
    if (wait)
        glfwWaitEvents();
    else
        glfwPollEvents();
    Deliver({.kind = EventKind::Focus, .code = glfwGetWindowAttrib(window_, GLFW_FOCUSED)});
}

void GlfwPlatform::SetSwapInterval(int interval) {
    swapInterval_ = interval;
    if (interval >= 0 && window_) glfwSwapInterval(interval);
}

int GlfwPlatform::CountJoysticks() {
    if (!mappingsLoaded_) {
        mappingsLoaded_ = true;
        LoadGamepadMappings();
        glfwSetJoystickCallback(OnJoystickCallback);
    }
    if (joysticksChanged) {
        joysticksChanged = false;
        // Ports no longer taken let go of everything their pad held.
        for (int port = 0; port < joystickCount_; ++port) Deliver({.kind = EventKind::Joystick, .code = port});
        joystickCount_ = -1;
    }
    if (joystickCount_ >= 0) return joystickCount_;
    joystickCount_ = 0;
    for (int id = GLFW_JOYSTICK_1; id <= GLFW_JOYSTICK_LAST && joystickCount_ < input::kJoystickPorts; ++id)
        if (glfwJoystickPresent(id)) joystickIds_[static_cast<size_t>(joystickCount_++)] = id;
    return joystickCount_;
}

void GlfwPlatform::PollJoysticks() {
    int count = CountJoysticks();
    for (int port = 0; port < count; ++port) {
        int id = joystickIds_[static_cast<size_t>(port)];
        Event event{.kind = EventKind::Joystick, .code = port};
        GLFWgamepadstate pad;
        if (glfwJoystickIsGamepad(id) && glfwGetGamepadState(id, &pad)) {
            MapGamepad(pad, event.joystick);
        } else {
            // Pads GLFW has no mapping for keep the raw layouts; one gone meanwhile reads as idle.
            int axisCount = 0, buttonCount = 0;
            const float* axes = glfwGetJoystickAxes(id, &axisCount);
            const unsigned char* buttons = glfwGetJoystickButtons(id, &buttonCount);
            if (axes && buttons) MapJoystick(axes, axisCount, buttons, buttonCount, event.joystick);
        }
        Deliver(event);
    }
}

void GlfwPlatform::OnKey(int glfwKey, int action) {
    int code = TransKey(glfwKey);
    if (code == 0) return;
    if (action == GLFW_RELEASE)
        Deliver({.kind = EventKind::KeyUp, .code = code});
    else if (action == GLFW_PRESS || action == GLFW_REPEAT)
        Deliver({.kind = EventKind::KeyDown, .code = code});
}

void GlfwPlatform::OnMouseButton(int button, int action) {
    if (button > 2) return;
    double x = 0, y = 0;
    glfwGetCursorPos(window_, &x, &y);
    auto [px, py] = ToFramebuffer(x, y);
    EventKind kind = action == GLFW_PRESS ? EventKind::MouseDown : EventKind::MouseUp;
    if (action == GLFW_PRESS || action == GLFW_RELEASE) Deliver({.kind = kind, .code = button, .x = px, .y = py});
}

void GlfwPlatform::OnCursorPos(double x, double y) {
    auto [px, py] = ToFramebuffer(x, y);
    Deliver({.kind = EventKind::MouseMove, .x = px, .y = py});
}

std::pair<float, float> GlfwPlatform::ToFramebuffer(double x, double y) {
    Size window = WindowSize(), framebuffer = FramebufferSize();
    if (window.width > 0 && window.height > 0) {
        x = x * framebuffer.width / window.width;
        y = y * framebuffer.height / window.height;
    }
    return {static_cast<float>(x), static_cast<float>(y)};
}

}  // namespace host
