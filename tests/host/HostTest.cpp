// The host with its real GLFW backend in a window under the test's display: every neutral event
// reaches the game through the one path, scripted input takes that same path, closing is its own
// event, the window size reaches the game at the next update, and the focus pauses a real-time
// run only once the window has had it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "host/App.h"
#include "host/Host.h"
#include "host/glfw/GlfwPlatform.h"
#include "input/InputDevice.h"

using host::Event;
using host::EventKind;

namespace {

// What the game saw: one callback per update, and the calls it got.
class RecordingApp final : public app::App {
public:
    int OnUpdate() override {
        ++updates;
        if (onUpdate) onUpdate(*input::Device());
        return 0;
    }
    void OnSuspend() override { ++suspends; }
    int OnResume() override { return ++resumes; }
    void OnResize() override { ++resizes; }
    void OnClose() override { ++closes; }

    std::function<void(input::InputDevice&)> onUpdate;
    int updates = 0, suspends = 0, resumes = 0, resizes = 0, closes = 0;
};

class HostTest : public testing::Test {
protected:
    // No sound card here: OpenAL's null backend keeps the device quiet.
    static void SetUpTestSuite() { setenv("ALSOFT_DRIVERS", "null", 1); }

    void Begin(host::LoopOptions options) {
        host_ = std::make_unique<host::Host>(platform_, std::move(options));
        auto app = std::make_unique<RecordingApp>();
        app_ = app.get();
        host_->SetApp(std::move(app));
        host_->OpenWindow(640, 480, host::window::Resizable | host::window::Decorated);
        host_->Start();
    }
    void Begin() { Begin({.fixedClock = true}); }

    // Runs one update and hands the device to check as the game saw it.
    void Update(std::function<void(input::InputDevice&)> check) {
        app_->onUpdate = std::move(check);
        host_->RunUpdate();
        app_->onUpdate = nullptr;
    }

    host::GlfwPlatform platform_;
    std::unique_ptr<host::Host> host_;
    RecordingApp* app_ = nullptr;
};

TEST_F(HostTest, EveryInputEventReachesTheGame) {
    Begin();
    input::JoyState pad;
    pad.buttons[1] = true;
    pad.joyX[0] = -1;
    struct Case {
        const char* name;
        Event event;
        std::function<void(input::InputDevice&)> check;
    };
    const Case cases[] = {
        {"key down", {.kind = EventKind::KeyDown, .code = 90}, [](auto& in) { EXPECT_EQ(in.KeyHit(90), 1); }},
        {"key up", {.kind = EventKind::KeyUp, .code = 90}, [](auto& in) { EXPECT_EQ(in.KeyDown(90), 0); }},
        {"typed character", {.kind = EventKind::Char, .code = 0xE9}, [](auto& in) { EXPECT_EQ(in.GetChar(), 0xE9); }},
        {"mouse button",
         {.kind = EventKind::MouseDown, .code = 1, .x = 30, .y = 40},
         [](auto& in) {
             EXPECT_EQ(in.KeyHit(2), 1);
             EXPECT_FLOAT_EQ(in.MouseX(), 30);
         }},
        {"mouse release", {.kind = EventKind::MouseUp, .code = 1}, [](auto& in) { EXPECT_EQ(in.KeyDown(2), 0); }},
        {"mouse move", {.kind = EventKind::MouseMove, .x = 7, .y = 9}, [](auto& in) { EXPECT_FLOAT_EQ(in.MouseY(), 9); }},
        {"touch",
         {.kind = EventKind::TouchDown, .code = 2, .x = 5, .y = 6},
         [](auto& in) { EXPECT_EQ(in.KeyHit(input::kTouchBase + 2), 1); }},
        {"touch move", {.kind = EventKind::TouchMove, .code = 2, .x = 50}, [](auto& in) { EXPECT_FLOAT_EQ(in.TouchX(2), 50); }},
        {"touch release", {.kind = EventKind::TouchUp, .code = 2}, [](auto& in) { EXPECT_EQ(in.KeyDown(input::kTouchBase + 2), 0); }},
        {"joystick",
         {.kind = EventKind::Joystick, .code = 1, .joystick = pad},
         [](auto& in) {
             EXPECT_EQ(in.KeyHit(input::kJoyButtonBase + 32 + 1), 1);
             EXPECT_FLOAT_EQ(in.JoyX(0, 1), -1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host_->HandleEvent(c.event);
        Update(c.check);
    }
}

TEST_F(HostTest, KeyPressesTypeTheCharacterOfTheirKeyOnEveryRepeat) {
    // The page and cursor keys and Insert type their key code above the 16-bit range, so text
    // entry can tell them from typed text.
    for (int key : {33, 36, 37, 40, 45}) EXPECT_EQ(host::KeyToChar(key), key | 0x10000) << key;
    Begin();
    const std::pair<int, int> keys[] = {{8, 8}, {9, 9}, {13, 13}, {27, 27}, {46, 127}, {65, 0}, {112, 0}};
    for (auto [key, character] : keys) {
        host_->HandleEvent({.kind = EventKind::KeyDown, .code = key});
        host_->HandleEvent({.kind = EventKind::KeyDown, .code = key});  // held: the key repeats
        Update([&, key = key, character = character](input::InputDevice& in) {
            EXPECT_EQ(in.KeyHit(key), 1) << key;
            for (int repeat = 0; repeat < 2 && character != 0; ++repeat) EXPECT_EQ(in.GetChar(), character) << key;
            EXPECT_EQ(in.GetChar(), 0) << key;
        });
        host_->HandleEvent({.kind = EventKind::KeyUp, .code = key});
    }
}

TEST_F(HostTest, ScriptedInputArrivesBeforeItsUpdateLikeWindowEvents) {
    host::ScriptParse script = host::ParseScript(
        "1 key-down 39\n1 mouse-down 0 10 20\n2 key-up 39\n2 char 97\n4 key-down 8\n", "run.txt");
    ASSERT_EQ(script.error, "");
    Begin({.fixedClock = true, .script = script.events});
    Update([](auto& in) {
        EXPECT_EQ(in.KeyHit(39), 1);
        EXPECT_EQ(in.KeyHit(1), 1);
        EXPECT_FLOAT_EQ(in.MouseY(), 20);
    });
    Update([](auto& in) {
        EXPECT_EQ(in.KeyDown(39), 0);
        EXPECT_EQ(in.KeyDown(1), 1);
        EXPECT_EQ(in.GetChar(), 97);
    });
    Update([](auto& in) { EXPECT_EQ(in.GetChar(), 0); });
    Update([](auto& in) { EXPECT_EQ(in.GetChar(), 8); });  // the backspace key types its character
    EXPECT_EQ(host_->UpdatesDone(), 4);
}

TEST_F(HostTest, ClosingTheWindowIsNoKey) {
    Begin();
    host_->HandleEvent({.kind = EventKind::Close});
    EXPECT_EQ(app_->closes, 1);
    Update([](auto& in) {
        for (int code = 1; code < input::kKeyCount; ++code) ASSERT_EQ(in.KeyDown(code), 0) << code;
    });
}

TEST_F(HostTest, TheGameSeesANewSizeFromItsNextUpdate) {
    Begin();
    EXPECT_EQ(app::DeviceWidth(), 640);
    int resizes = app_->resizes;
    host_->HandleEvent({.kind = EventKind::Resize, .width = 800, .height = 600});
    EXPECT_EQ(app::DeviceWidth(), 640);
    EXPECT_EQ(app_->resizes, resizes);
    Update(nullptr);
    EXPECT_EQ(app::DeviceWidth(), 800);
    EXPECT_EQ(app::DeviceHeight(), 600);
    EXPECT_EQ(app_->resizes, resizes + 1);
}

TEST_F(HostTest, FocusPausesARealTimeRunOnceTheWindowHadIt) {
    Begin({});
    host_->HandleEvent({.kind = EventKind::Focus, .code = 0});  // never focused yet: runs on
    EXPECT_FALSE(host_->Suspended());
    host_->HandleEvent({.kind = EventKind::Focus, .code = 1});
    host_->HandleEvent({.kind = EventKind::Focus, .code = 0});
    EXPECT_TRUE(host_->Suspended());
    EXPECT_EQ(app_->suspends, 1);
    Update(nullptr);
    EXPECT_EQ(app_->updates, 0);  // a paused game gets no updates
    host_->HandleEvent({.kind = EventKind::Focus, .code = 1});
    EXPECT_FALSE(host_->Suspended());
    EXPECT_EQ(app_->resumes, 1);
    Update(nullptr);
    EXPECT_EQ(app_->updates, 1);
}

TEST_F(HostTest, FixedClockRunsIgnoreTheFocus) {
    Begin();
    host_->HandleEvent({.kind = EventKind::Focus, .code = 1});
    host_->HandleEvent({.kind = EventKind::Focus, .code = 0});
    EXPECT_FALSE(host_->Suspended());
    EXPECT_EQ(app_->suspends, 0);
}

TEST_F(HostTest, InputBeforeTheGameStartsIsDropped) {
    host_ = std::make_unique<host::Host>(platform_, host::LoopOptions{.fixedClock = true});
    auto app = std::make_unique<RecordingApp>();
    app_ = app.get();
    host_->SetApp(std::move(app));
    host_->OpenWindow(640, 480, host::window::Decorated);
    host_->HandleEvent({.kind = EventKind::KeyDown, .code = 65});
    host_->HandleEvent({.kind = EventKind::Close});
    EXPECT_EQ(app_->closes, 0);
    host_->Start();
    Update([](auto& in) { EXPECT_EQ(in.KeyDown(65), 0); });
}

// The real backend as a screen scaled by 2 reports it (Wayland, macOS): the window's size in
// screen units, half its framebuffer.
class ScaledPlatform final : public host::Platform {
public:
    explicit ScaledPlatform(host::Platform& real) : real_(real) {}
    void SetEventSink(host::EventSink& sink) override { real_.SetEventSink(sink); }
    void OpenWindow(int width, int height, int flags) override { real_.OpenWindow(width, height, flags); }
    host::Size WindowSize() override {
        host::Size size = real_.FramebufferSize();
        return {size.width / 2, size.height / 2};
    }
    host::Size FramebufferSize() override { return real_.FramebufferSize(); }
    void SwapBuffers() override { real_.SwapBuffers(); }
    void PumpEvents(bool wait) override { real_.PumpEvents(wait); }
    void PollJoysticks() override { real_.PollJoysticks(); }
    std::optional<host::Size> DesktopMode() override { return real_.DesktopMode(); }
    void SetSwapInterval(int interval) override { real_.SetSwapInterval(interval); }

private:
    host::Platform& real_;
};

// The game lays out and draws in framebuffer pixels, so a scaled screen is filled, not a corner.
TEST_F(HostTest, TheGameDrawsInFramebufferPixels) {
    ScaledPlatform scaled(platform_);
    host_ = std::make_unique<host::Host>(scaled, host::LoopOptions{.fixedClock = true});
    host_->SetApp(std::make_unique<RecordingApp>());
    host_->OpenWindow(640, 480, host::window::Decorated);
    host_->Start();
    host_->RunUpdate();
    EXPECT_EQ(host_->DeviceSize(), (host::Size{640, 480}));
}

}  // namespace
