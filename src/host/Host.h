// The platform-neutral host: the fixed-rate main loop, the life cycle of the game (start,
// suspend, resume), the one place where every platform event is handled, scripted input and
// screenshots, and the devices the game draws, sounds and reads its input with.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/App.h"
#include "host/Event.h"
#include "host/Platform.h"
#include "host/Schedule.h"
#include "host/Script.h"
#include "input/InputDevice.h"

namespace audio {
class drvAudio;
}
namespace graphics {
class drvGraphics;
}

namespace host {

struct LoopOptions {
    int frames = 0;  // end after this update; 0 = run until quit
    // The clock advances exactly one period per update and the loop never sleeps or pauses for
    // the focus, so that runs are reproducible.
    bool fixedClock = false;
    std::vector<ScriptEvent> script{};  // delivered in update order, file order within an update
};

class Host final : public EventSink {
public:
    // Becomes the running host and the platform's event sink.
    Host(Platform& platform, LoopOptions options);
    ~Host() override;
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Takes the application object; a second one is a runtime error.
    void SetApp(std::unique_ptr<app::App> app);
    // Opens the 640 x 480 window, starts the game and runs it until the process ends.
    [[noreturn]] void Run();

    // Every event of the window backend and of scripts. Input reaches the game only once it has
    // started; a key press also types its character (KeyToChar).
    void HandleEvent(const Event& event) override;

    // The steps of Run, for tests that drive the host themselves.
    void OpenWindow(int width, int height, int flags);
    void Start();
    // One scheduled update: the script's events for it, the joysticks, then the game's update.
    void RunUpdate();
    // Renders a frame and takes the screenshots asked for since the last one.
    void RenderFrame();

    // What the app functions ask for.
    int Millisecs();
    void SetUpdateRate(int rate);
    Size DeviceSize() const { return deviceSize_; }
    std::optional<Size> DesktopMode() const { return desktopMode_; }
    // Opens a new window for the running game.
    void SetDeviceWindow(int width, int height, int flags);

    bool Suspended() const { return suspended_; }
    int UpdatesDone() const { return updatesDone_; }

private:
    void Suspend();
    void Resume();
    void OnFocus(bool focused);
    void HandleInput(const Event& event);
    void UpdateGame();
    void RenderGame();
    void DeliverScript(int update);
    // The window's size as the game sees it, taken at the start of each update and frame.
    void ValidateDeviceSize();

    Platform& platform_;
    LoopOptions options_;
    std::unique_ptr<LoopClock> clock_;
    UpdateSchedule schedule_;
    std::unique_ptr<app::App> app_;
    std::unique_ptr<graphics::drvGraphics> graphics_;
    std::unique_ptr<audio::drvAudio> audio_;
    input::InputDevice input_;

    Size windowSize_;  // as the last window and Resize event left it
    Size deviceSize_;
    std::optional<Size> desktopMode_;
    bool started_ = false;
    bool suspended_ = false;
    bool focusSeen_ = true;  // the window has had the focus since it opened
    int updatesDone_ = 0;
    size_t nextScriptEvent_ = 0;
    std::vector<std::string> screenshotsDue_;
    bool endAfterRender_ = false;
};

// The running host, or null.
Host* Running();

// Reports an exception that escaped the game and ends the process with the error status.
[[noreturn]] void Die();

}  // namespace host
