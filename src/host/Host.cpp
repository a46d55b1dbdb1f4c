/*
 * Runs the game on any Platform. The constructor makes this the running host and the platform's
 * event sink; Start creates the graphics, audio and input devices and calls OnCreate; Run then
 * alternates rendering and buffer swaps with scheduled updates. Every backend and script event
 * passes through HandleEvent, and each call into the game goes through Guard, so an escaping
 * exception ends the process. The game sees the window size only through deviceSize_, refreshed at
 * the start of each update and frame.
 */
#include "host/Host.h"

#include <algorithm>
#include <cstdio>

#include "audio/Audio.h"
#include "audio/drvAudio.h"
#include "render/Graphics.h"
#include "render/Screenshot.h"
#include "render/drvGraphics.h"
#include "runtime/Error.h"
#include "sys/Platform.h"

namespace host {

namespace {

// Set by the constructor and cleared by the destructor only if it still points at that host.
Host* running = nullptr;

// Calls into the game: whatever escapes it ends the process with the error status.
template <typename Call>
void Guard(Call&& call) {
    try {
        call();
    } catch (...) {
        Die();
    }
}

}  // namespace

Host* Running() { return running; }

void Die() {
    rt::voPrint("Tavren Runtime Error : Uncaught Tavren Exception");
    sys::ExitProcess(rt::kErrorExitStatus);
}

Host::Host(Platform& platform, LoopOptions options) : platform_(platform), options_(std::move(options)) {
    if (options_.fixedClock) {
        clock_ = std::make_unique<FixedClock>();
        platform_.SetSwapInterval(0);  // automated runs go as fast as the machine allows
    } else {
        clock_ = std::make_unique<RealClock>();
    }
    // Stable, so events of one update keep their file order; DeliverScript relies on this sort.
    std::stable_sort(options_.script.begin(), options_.script.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.update < b.update; });
    platform_.SetEventSink(*this);
    running = this;
}

Host::~Host() {
    if (running == this) running = nullptr;
    // Only Start installs the devices, so only a started host detaches them.
    if (!started_) return;
    graphics::SetGraphicsDevice(nullptr);
    audio::SetAudioDevice(nullptr);
    input::SetInputDevice(nullptr);
}

void Host::SetApp(std::unique_ptr<app::App> app) {
    if (app_) rt::voError("App has already been created");
    app_ = std::move(app);
}

void Host::Run() {
    OpenWindow(640, 480, window::Resizable | window::Decorated);
    Start();
    for (;;) {
        RenderFrame();
        platform_.SwapBuffers();
        if (endAfterRender_) sys::ExitProcess(0);
        schedule_.WaitForNextUpdate(*clock_);
        platform_.PumpEvents(suspended_);
        if (suspended_) continue;
        schedule_.RunUpdates(*clock_, [this] { RunUpdate(); });
    }
}

void Host::OpenWindow(int width, int height, int flags) {
    // The new window has not had the focus yet, so OnFocus will not suspend the game before it
    // first gains it.
    focusSeen_ = false;
    platform_.OpenWindow(width, height, flags);
    graphics::NewGraphicsContext();
    // Taken from the framebuffer, in the same pixels as Resize events.
    windowSize_ = platform_.FramebufferSize();
}

void Host::SetDeviceWindow(int width, int height, int flags) {
    OpenWindow(width, height, flags);
    // Unlike OpenWindow alone, this lets a running game see the new size and its OnResize at once.
    ValidateDeviceSize();
}

void Host::Start() {
    // Runs once, and only after SetApp; without an App it does nothing.
    if (started_ || !app_) return;
    started_ = true;
    Guard([&] {
        Size size = platform_.FramebufferSize();
        graphics_ = std::make_unique<graphics::drvGraphics>(size.width, size.height);
        graphics::SetGraphicsDevice(graphics_.get());
        graphics::SetFont(nullptr, 32);
        audio_ = std::make_unique<audio::drvAudio>();
        audio::SetAudioDevice(audio_.get());
        input::SetInputDevice(&input_);
        ValidateDeviceSize();
        // ValidateDeviceSize runs first, so a display that reports no mode falls back to the
        // current device size.
        desktopMode_ = platform_.DesktopMode().value_or(deviceSize_);
        // OnCreate comes last, when every device the game uses is installed.
        app_->OnCreate();
    });
}

void Host::Suspend() {
    if (!started_ || suspended_) return;
    suspended_ = true;
    Guard([&] {
        audio_->Suspend();
        app_->OnSuspend();
    });
}

void Host::Resume() {
    if (!started_ || !suspended_) return;
    suspended_ = false;
    Guard([&] {
        audio_->Resume();
        app_->OnResume();
    });
}

void Host::OnFocus(bool focused) {
    // Automated runs keep going whatever the focus does, so that they stay reproducible.
    if (options_.fixedClock) return;
    if (focused) {
        focusSeen_ = true;
        if (!suspended_) return;
        Resume();
    } else {
        // A window that never had the focus (just opened, or behind another) does not pause.
        if (!focusSeen_ || suspended_) return;
        Suspend();
    }
    // Reached only when the game was actually suspended or resumed.
    schedule_.Restart();
}

void Host::HandleEvent(const Event& event) {
    switch (event.kind) {
    case EventKind::Resize:
        windowSize_ = {event.width, event.height};
        return;
    case EventKind::Focus:
        OnFocus(event.code != 0);
        return;
    default:
        // Resize and Focus act even before Start; any other event is dropped until the game has
        // started.
        if (started_) Guard([&] { HandleInput(event); });
    }
}

void Host::HandleInput(const Event& event) {
    switch (event.kind) {
    case EventKind::KeyDown:
        input_.KeyEvent(input::event::KeyDown, event.code);
        // OnBack runs after the KeyDown is recorded and before the key's character is typed.
        if (event.code == input::kBackKey) app_->OnBack();
        if (int character = KeyToChar(event.code)) input_.KeyEvent(input::event::KeyChar, character);
        break;
    case EventKind::KeyUp: input_.KeyEvent(input::event::KeyUp, event.code); break;
    case EventKind::Char: input_.KeyEvent(input::event::KeyChar, event.code); break;
    case EventKind::MouseDown: input_.MouseEvent(input::event::MouseDown, event.code, event.x, event.y); break;
    case EventKind::MouseUp: input_.MouseEvent(input::event::MouseUp, event.code, event.x, event.y); break;
    case EventKind::MouseMove: input_.MouseEvent(input::event::MouseMove, -1, event.x, event.y); break;
    case EventKind::TouchDown: input_.TouchEvent(input::event::TouchDown, event.code, event.x, event.y); break;
    case EventKind::TouchUp: input_.TouchEvent(input::event::TouchUp, event.code, event.x, event.y); break;
    case EventKind::TouchMove: input_.TouchEvent(input::event::TouchMove, event.code, event.x, event.y); break;
    case EventKind::Joystick: input_.JoystickEvent(event.code, event.joystick); break;
    case EventKind::Close: app_->OnClose(); break;
    case EventKind::Focus:
    case EventKind::Resize: break;
    }
}

void Host::DeliverScript(int update) {
    const std::vector<ScriptEvent>& script = options_.script;
    for (; nextScriptEvent_ < script.size() && script[nextScriptEvent_].update <= update; ++nextScriptEvent_) {
        const ScriptEvent& step = script[nextScriptEvent_];
        switch (step.command) {
        // Scripted input goes through HandleEvent like backend input, so a scripted Resize or
        // Focus acts as a real one would.
        case ScriptCommand::Input: HandleEvent(step.input); break;
        case ScriptCommand::Screenshot: screenshotsDue_.push_back(step.file); break;
        case ScriptCommand::Quit: rt::voError(rt::String());
        }
    }
}

void Host::RunUpdate() {
    // After the last requested update, further updates due in the same batch are skipped; e.g.
    // frames 3 ends after the frame drawn for update 3.
    if (endAfterRender_) return;
    int update = updatesDone_ + 1;
    DeliverScript(update);
    UpdateGame();
    updatesDone_ = update;
    if (options_.frames > 0 && update >= options_.frames) endAfterRender_ = true;
}

void Host::UpdateGame() {
    if (!started_ || suspended_) return;
    // Joysticks are polled before OnUpdate so the game reads their state for this update;
    // EndUpdate follows the game's update.
    platform_.PollJoysticks();
    Guard([&] {
        ValidateDeviceSize();
        app_->OnUpdate();
        input_.EndUpdate();
    });
}

void Host::RenderFrame() {
    // Screenshots are taken even when no game has started.
    if (started_) Guard([&] { RenderGame(); });
    // Screenshots asked for before update N show the frame rendered after that update.
    for (const std::string& file : screenshotsDue_) {
        Size size = platform_.FramebufferSize();
        if (!graphics::SaveScreenshot(file, size.width, size.height))
            std::fprintf(stderr, "orvanel: cannot write screenshot %s\n", file.c_str());
    }
    screenshotsDue_.clear();
}

void Host::RenderGame() {
    ValidateDeviceSize();
    Size size = platform_.FramebufferSize();
    int mode = graphics_->BeginRender(size.width, size.height);
    // BeginRender's result picks the steps: 0 calls OnRender without graphics::BeginRender and
    // EndRender, 1 wraps OnRender in them at the device size, and 2 runs them without OnRender.
    if (mode != 0) graphics::BeginRender(deviceSize_.width, deviceSize_.height);
    if (mode != 2) app_->OnRender();
    if (mode != 0) graphics::EndRender();
    graphics_->EndRender();
}

void Host::ValidateDeviceSize() {
    // Size changes reach the game only here, e.g. a Resize to 800 x 600 reaches deviceSize_ and
    // triggers one OnResize at the next update or frame.
    if (windowSize_ == deviceSize_) return;
    deviceSize_ = windowSize_;
    if (app_) app_->OnResize();
}

int Host::Millisecs() { return static_cast<int>(clock_->Now() * 1000); }

void Host::SetUpdateRate(int rate) { schedule_.SetUpdateRate(rate); }

}  // namespace host
