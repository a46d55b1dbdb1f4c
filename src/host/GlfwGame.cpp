/*
 * Drives the game on GLFW directly: one window and OpenGL context, callbacks routed through a
 * file-level pointer to this instance, and a loop that renders, swaps, waits for the schedule,
 * pumps events and runs the due updates. Scripted events, sorted once by update number, are fed in
 * before each update, and the screenshots they request are read from the back buffer after the
 * next render. Losing the focus suspends the game unless the clock is fixed.
 */
#include "host/GlfwGame.h"

#include <GLFW/glfw3.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>

#include "host/KeyMap.h"
#include "render/drvSurface.h"
#include "runtime/Error.h"
#include "sys/Platform.h"

namespace host {

namespace {

// GLFW's C callbacks carry no object, so they reach the game through this pointer; the destructor
// clears it only if no newer instance has replaced it.
VoGlfwGame* glfwGame = nullptr;

void OnKeyCallback(GLFWwindow*, int key, int, int action, int) { glfwGame->OnKey(key, action); }
void OnCharCallback(GLFWwindow*, unsigned int codepoint) {
    glfwGame->KeyEvent(input::event::KeyChar, static_cast<int>(codepoint));
}
void OnMouseButtonCallback(GLFWwindow* window, int button, int action, int) {
    double x = 0, y = 0;
    glfwGetCursorPos(window, &x, &y);
    glfwGame->OnMouseButton(button, action, static_cast<float>(x), static_cast<float>(y));
}
void OnCursorPosCallback(GLFWwindow*, double x, double y) {
    glfwGame->OnCursorPos(static_cast<float>(x), static_cast<float>(y));
}
void OnWindowSizeCallback(GLFWwindow*, int width, int height) { glfwGame->OnWindowSize(width, height); }
void OnWindowCloseCallback(GLFWwindow*) { glfwGame->OnWindowClose(); }

}  // namespace

VoGlfwGame::VoGlfwGame(const LaunchOptions& options) : options_(options) {
    glfwGame = this;
    if (options_.fixedClock) {
        clock_ = std::make_unique<FixedClock>();
        swapInterval_ = 0;  // automated runs go as fast as the machine allows
    } else {
        clock_ = std::make_unique<RealClock>();
    }
    // Stable, so events of the same update keep their file order.
    std::stable_sort(options_.script.begin(), options_.script.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.update < b.update; });
    // The display's mode is read once here, before any window exists; with no monitor the array
    // stays at zeros, which GetDesktopMode reports as no mode.
    if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) {
        if (const GLFWvidmode* mode = glfwGetVideoMode(monitor))
            desktopMode_ = {mode->width, mode->height, mode->redBits, mode->greenBits, mode->blueBits, mode->refreshRate};
    }
}

VoGlfwGame::~VoGlfwGame() {
    if (glfwGame == this) glfwGame = nullptr;
}

void VoGlfwGame::SetUpdateRate(int rate) {
    VoGame::SetUpdateRate(rate);
    schedule_.SetUpdateRate(rate);
}

double VoGlfwGame::GetTime() { return clock_->Now(); }

int VoGlfwGame::Millisecs() { return static_cast<int>(GetTime() * 1000); }

VoDisplayMode VoGlfwGame::WindowSize() {
    VoDisplayMode size;
    if (window_) glfwGetWindowSize(window_, &size.width, &size.height);
    return size;
}

void VoGlfwGame::SetDeviceWindow(int width, int height, int flags) {
    // A fresh window has not yet had the focus, so losing it before first gaining it does not
    // suspend the game (see PumpEvents).
    focusSeen_ = false;
    if (window_) {
        // No key may stay down in the game across the switch.
        for (int key = 0; key <= GLFW_KEY_LAST; ++key) {
            int code = TransKey(key);
            if (code != 0 && glfwGetKey(window_, key) == GLFW_PRESS) KeyEvent(input::event::KeyUp, code);
        }
        glfwDestroyWindow(window_);
        window_ = nullptr;
    }
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_ALPHA_BITS, 0);
    // Flag bits: 1 fullscreen and visible, 2 resizable, 4 decorated, 8 floating, 16 a 32-bit depth
    // buffer, 32 single buffering, 64 the second monitor.
    glfwWindowHint(GLFW_DEPTH_BITS, (flags & 16) ? 32 : 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    glfwWindowHint(GLFW_RESIZABLE, (flags & 2) ? 1 : 0);
    glfwWindowHint(GLFW_DECORATED, (flags & 4) ? 1 : 0);
    glfwWindowHint(GLFW_FLOATING, (flags & 8) ? 1 : 0);
    // When bit 1 is clear the window is created hidden, then shown once it has been centred.
    glfwWindowHint(GLFW_VISIBLE, (flags & 1) ? 1 : 0);
    glfwWindowHint(GLFW_DOUBLEBUFFER, (flags & 32) ? 0 : 1);
    glfwWindowHint(GLFW_SAMPLES, 0);
    glfwWindowHint(GLFW_REFRESH_RATE, 60);
    if (flags & 1) {
        int count = 0;
        GLFWmonitor** monitors = glfwGetMonitors(&count);
        // With flag 64 and one monitor the index falls back to 0; with no monitors it is -1 and
        // the window opens windowed.
        int index = std::min((flags & 64) ? 1 : 0, count - 1);
        GLFWmonitor* monitor = index >= 0 ? monitors[index] : nullptr;
        window_ = glfwCreateWindow(width, height, "Orvanel", monitor, nullptr);
    } else {
        window_ = glfwCreateWindow(width, height, "Orvanel", nullptr, nullptr);
        if (window_) {
            // Centres on the desktop mode read at construction, e.g. 1920 x 1080 and 640 x 480
            // give (640, 300).
            glfwSetWindowPos(window_, (desktopMode_[0] - width) / 2, (desktopMode_[1] - height) / 2);
            glfwShowWindow(window_);
        }
    }
    if (!window_) {
        rt::voPrint("glfwCreateWindow FAILED!");
        std::abort();
    }
    width_ = width;
    height_ = height;
    glfwMakeContextCurrent(window_);
    // Each new window brings a new OpenGL context, which the graphics layer must start on.
    graphics::NewGraphicsContext();
    // A negative interval leaves the driver's default; the stored value carries over to later
    // windows.
    if (swapInterval_ >= 0) glfwSwapInterval(swapInterval_);
    // Callbacks belong to the window handle, so each new window needs them again.
    InstallCallbacks();
}

void VoGlfwGame::InstallCallbacks() {
    glfwSetKeyCallback(window_, OnKeyCallback);
    glfwSetCharCallback(window_, OnCharCallback);
    glfwSetMouseButtonCallback(window_, OnMouseButtonCallback);
    glfwSetCursorPosCallback(window_, OnCursorPosCallback);
    glfwSetWindowCloseCallback(window_, OnWindowCloseCallback);
    glfwSetWindowSizeCallback(window_, OnWindowSizeCallback);
}

std::vector<VoDisplayMode> VoGlfwGame::GetDisplayModes() {
    std::vector<VoDisplayMode> modes;
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    if (!monitor) return modes;
    int count = 0;
    const GLFWvidmode* list = glfwGetVideoModes(monitor, &count);
    for (int i = 0; i < count; ++i)
        if (list[i].refreshRate == 0 || list[i].refreshRate == 60) modes.push_back({list[i].width, list[i].height});
    return modes;
}

std::optional<VoDisplayMode> VoGlfwGame::GetDesktopMode() {
    if (desktopMode_[0] == 0) return std::nullopt;
    return VoDisplayMode{desktopMode_[0], desktopMode_[1]};
}

void VoGlfwGame::SetSwapInterval(int interval) {
    swapInterval_ = interval;
    if (interval >= 0 && window_) glfwSwapInterval(interval);
}

void VoGlfwGame::SetMouseVisible(bool visible) {
    glfwSetInputMode(window_, GLFW_CURSOR, visible ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_HIDDEN);
}

void VoGlfwGame::OpenUrl(const rt::String& url) { sys::OpenUrl(url.ToAscii()); }

int VoGlfwGame::CountJoysticks(bool update) {
    // The count is cached; pass true to scan again. Present GLFW ids are packed into at most four
    // ports, e.g. joysticks at ids 0 and 3 become ports 0 and 1.
    if (!update && joysticksCounted_) return joystickCount_;
    joystickCount_ = 0;
    for (int id = GLFW_JOYSTICK_1; id <= GLFW_JOYSTICK_16 && joystickCount_ < 4; ++id)
        if (glfwJoystickPresent(id)) joystickIds_[static_cast<size_t>(joystickCount_++)] = id;
    joysticksCounted_ = true;
    return joystickCount_;
}

bool VoGlfwGame::PollJoystick(int port, input::JoyState& state) {
    // Uses the cached count, so a newly attached joystick needs CountJoysticks(true) first.
    if (port < 0 || port >= CountJoysticks(false)) return false;
    int id = joystickIds_[static_cast<size_t>(port)];
    int axisCount = 0, buttonCount = 0;
    const float* axes = glfwGetJoystickAxes(id, &axisCount);
    const unsigned char* buttons = glfwGetJoystickButtons(id, &buttonCount);
    // A null array from GLFW fails the poll and leaves state untouched.
    if (!axes || !buttons) return false;
    MapJoystick(axes, axisCount, buttons, buttonCount, state);
    return true;
}

void VoGlfwGame::OnKey(int glfwKey, int action) {
    int code = TransKey(glfwKey);
    if (code == 0) return;
    // Repeats count as presses, so a held key sends further KeyDowns and characters.
    if (action == GLFW_RELEASE)
        DeliverKey(code, false);
    else if (action == GLFW_PRESS || action == GLFW_REPEAT)
        DeliverKey(code, true);
}

void VoGlfwGame::DeliverKey(int code, bool pressed) {
    if (!pressed) {
        KeyEvent(input::event::KeyUp, code);
        return;
    }
    KeyEvent(input::event::KeyDown, code);
    // E.g. code 13 also types 13, 46 types 127, and 37 types 0x10025; other codes type nothing.
    if (int character = KeyToChar(code)) KeyEvent(input::event::KeyChar, character);
}

void VoGlfwGame::OnMouseButton(int button, int action, float x, float y) {
    if (button > 2) return;
    if (action == GLFW_PRESS)
        MouseEvent(input::event::MouseDown, button, x, y);
    else if (action == GLFW_RELEASE)
        MouseEvent(input::event::MouseUp, button, x, y);
}

void VoGlfwGame::OnCursorPos(float x, float y) { MouseEvent(input::event::MouseMove, -1, x, y); }

void VoGlfwGame::OnWindowSize(int width, int height) {
    width_ = width;
    height_ = height;
}

void VoGlfwGame::OnWindowClose() {
    // Clearing GLFW's close flag keeps Run's loop going; the close reaches the game as a press and
    // release of kCloseKey instead.
    glfwSetWindowShouldClose(window_, 0);
    KeyEvent(input::event::KeyDown, input::kCloseKey);
    KeyEvent(input::event::KeyUp, input::kCloseKey);
}

void VoGlfwGame::PumpEvents() {
    // While suspended, the loop blocks here until an event arrives instead of spinning.
    if (suspended_)
        glfwWaitEvents();
    else
        glfwPollEvents();
    // Automated runs keep going whatever the focus does, so that they stay reproducible.
    if (options_.fixedClock) return;
    if (glfwGetWindowAttrib(window_, GLFW_FOCUSED)) {
        focusSeen_ = true;
        if (suspended_) {
            ResumeGame();
            schedule_.Restart();
        }
    } else if (focusSeen_ && !suspended_) {
        SuspendGame();
        schedule_.Restart();
    }
}

void VoGlfwGame::DeliverScriptEvents(int update) {
    const std::vector<ScriptEvent>& script = options_.script;
    // Sends every event due by this update, e.g. events at updates 3, 3, 5 with update 3 send the
    // first two in file order and stop at the third.
    for (; nextScriptEvent_ < script.size() && script[nextScriptEvent_].update <= update; ++nextScriptEvent_) {
        const ScriptEvent& e = script[nextScriptEvent_];
        switch (e.action) {
        case ScriptAction::KeyDown: DeliverKey(e.code, true); break;
        case ScriptAction::KeyUp: DeliverKey(e.code, false); break;
        case ScriptAction::Char: KeyEvent(input::event::KeyChar, e.code); break;
        case ScriptAction::MouseDown: OnMouseButton(e.code, GLFW_PRESS, e.x, e.y); break;
        case ScriptAction::MouseUp: OnMouseButton(e.code, GLFW_RELEASE, e.x, e.y); break;
        case ScriptAction::MouseMove: OnCursorPos(e.x, e.y); break;
        case ScriptAction::Close: OnWindowClose(); break;
        // Screenshots wait for RenderFrame so they show the frame drawn after this update.
        case ScriptAction::Screenshot: screenshotsDue_.push_back(e.file); break;
        case ScriptAction::Quit: rt::voError(rt::String());
        }
    }
}

void VoGlfwGame::RunUpdate() {
    // Once the last requested update has run, further updates due in the same batch are skipped,
    // so the final frame shows exactly that update.
    if (endAfterRender_) return;
    int update = updatesDone_ + 1;
    DeliverScriptEvents(update);
    UpdateGame();
    updatesDone_ = update;
    // E.g. frames 3: the third update sets the flag, then Run renders, swaps and exits with 0.
    if (options_.frames > 0 && update >= options_.frames) endAfterRender_ = true;
}

void VoGlfwGame::RenderFrame() {
    RenderGame();
    // Screenshots asked for after update N show the frame rendered after that update.
    for (const std::string& file : screenshotsDue_) SaveScreenshot(file);
    screenshotsDue_.clear();
}

void VoGlfwGame::SaveScreenshot(const std::string& file) {
    int width = 0, height = 0;
    glfwGetFramebufferSize(window_, &width, &height);
    size_t row = static_cast<size_t>(width) * 3;
    std::vector<unsigned char> pixels(row * static_cast<size_t>(height));
    // Packing alignment 1 makes each row exactly width * 3 bytes; the default of 4 would pad a
    // 641-pixel row from 1923 to 1924 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // RenderFrame runs before the swap, so the back buffer still holds the new frame.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL's rows run bottom to top; PNG's top to bottom.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(pixels.begin() + static_cast<long>(row) * y, pixels.begin() + static_cast<long>(row) * (y + 1),
                         pixels.begin() + static_cast<long>(row) * (height - 1 - y));
    if (!stbi_write_png(file.c_str(), width, height, 3, pixels.data(), static_cast<int>(row)))
        std::fprintf(stderr, "orvanel: cannot write screenshot %s\n", file.c_str());
}

void VoGlfwGame::Run() {
    SetDeviceWindow(640, 480, 6);
    StartGame();
    for (;;) {
        // The loop's only return; OnWindowClose clears the flag, so the window's close button
        // never ends it here.
        if (glfwWindowShouldClose(window_)) return;
        RenderFrame();
        glfwSwapBuffers(window_);
        if (endAfterRender_) sys::ExitProcess(0);
        schedule_.WaitForNextUpdate(*clock_);
        PumpEvents();
        // While suspended, the loop keeps rendering and waiting but runs no updates.
        if (suspended_) continue;
        schedule_.RunUpdates(*clock_, [this] { RunUpdate(); });
    }
}

}  // namespace host
