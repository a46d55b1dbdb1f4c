#include <gtest/gtest.h>

#include <GLFW/glfw3.h>
#include <linux/input.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "FakeEvdev.h"
#include "host/glfw/GamepadMappings.h"
#include "host/glfw/GlfwPlatform.h"
#include "host/glfw/KeyMap.h"
#include "io/Files.h"

namespace {

// The game's joystick buttons as its controls read them.
constexpr int kSwing = 0, kHop = 1, kBack = 6, kPause = 7, kSelect = 14;
constexpr int kLeft = 8, kUp = 9, kRight = 10, kDown = 11;

// A pad as the Linux driver of Xbox pads reports it, in the community database's format, under
// the fake pad's GUID so that no mapping built into GLFW applies.
const char* const kMapping =
    "03000000341200007856000010010000,Orvanel test pad,a:b0,b:b1,x:b2,y:b3,leftshoulder:b4,"
    "rightshoulder:b5,back:b6,start:b7,guide:b8,leftstick:b9,rightstick:b10,leftx:a0,lefty:a1,"
    "lefttrigger:a2,rightx:a3,righty:a4,righttrigger:a5,dpup:h0.1,dpright:h0.2,dpdown:h0.4,"
    "dpleft:h0.8,platform:Linux,";

class GamepadTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeEvdevEnable(1);
        ASSERT_TRUE(glfwInit());
        ASSERT_TRUE(glfwJoystickPresent(GLFW_JOYSTICK_1));
    }
    void TearDown() override {
        // Once a window has loaded the OpenGL driver, terminating would unload it and leave its
        // blocks to the leak checker; such a test ends its process with GLFW still running.
        if (!windowOpened_) glfwTerminate();
        FakeEvdevEnable(0);
        unsetenv("SDL_GAMECONTROLLERCONFIG");
    }
    bool windowOpened_ = false;
    static input::JoyState Read() {
        GLFWgamepadstate pad;
        EXPECT_TRUE(glfwGetGamepadState(GLFW_JOYSTICK_1, &pad));
        input::JoyState state;
        host::MapGamepad(pad, state);
        return state;
    }
    static std::vector<int> Held(const input::JoyState& state) {
        std::vector<int> held;
        for (int b = 0; b < 32; ++b)
            if (state.buttons[static_cast<size_t>(b)]) held.push_back(b);
        return held;
    }
};

TEST_F(GamepadTest, AMappingFromTheEnvironmentGivesEachPadButtonItsPart) {
    EXPECT_FALSE(glfwJoystickIsGamepad(GLFW_JOYSTICK_1)) << "unknown pads keep the raw tables";
    setenv("SDL_GAMECONTROLLERCONFIG", kMapping, 1);
    host::LoadGamepadMappings();
    ASSERT_TRUE(glfwJoystickIsGamepad(GLFW_JOYSTICK_1));

    struct Case {
        int type, code, value;
        std::vector<int> held;
    };
    const Case cases[] = {
        {EV_KEY, BTN_SOUTH, 1, {kSwing}},  {EV_KEY, BTN_WEST, 1, {kHop}},
        {EV_KEY, BTN_NORTH, 1, {kHop}},    {EV_KEY, BTN_EAST, 1, {kBack}},
        {EV_KEY, BTN_START, 1, {kPause}},  {EV_KEY, BTN_SELECT, 1, {kSelect}},
        {EV_KEY, BTN_MODE, 1, {}},         {EV_ABS, ABS_HAT0X, -1, {kLeft}},
        {EV_ABS, ABS_HAT0X, 1, {kRight}},  {EV_ABS, ABS_HAT0Y, -1, {kUp}},
        {EV_ABS, ABS_HAT0Y, 1, {kDown}},
    };
    for (const Case& c : cases) {
        FakeEvdevPush(c.type, c.code, c.value);
        EXPECT_EQ(Held(Read()), c.held) << "event " << c.type << "/" << c.code << " = " << c.value;
        FakeEvdevPush(c.type, c.code, 0);
        EXPECT_EQ(Held(Read()), std::vector<int>{}) << "after releasing " << c.code;
    }

    // Sticks with up negative as the game's, triggers from 0 at rest.
    input::JoyState rest = Read();
    EXPECT_NEAR(rest.joyZ[0], 0.0f, 1e-3f);
    EXPECT_NEAR(rest.joyZ[1], 0.0f, 1e-3f);
    FakeEvdevPush(EV_ABS, ABS_Y, -32768);
    FakeEvdevPush(EV_ABS, ABS_RX, 32767);
    FakeEvdevPush(EV_ABS, ABS_RZ, 255);
    input::JoyState pushed = Read();
    EXPECT_NEAR(pushed.joyY[0], -1.0f, 1e-3f);
    EXPECT_NEAR(pushed.joyX[1], 1.0f, 1e-3f);
    EXPECT_NEAR(pushed.joyZ[1], 1.0f, 1e-3f);
}

// The data folder's file is read, and the environment's line wins over it for the same pad.
TEST_F(GamepadTest, TheEnvironmentWinsOverTheDataFolderFile) {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "orv-gamepad-data";
    std::filesystem::create_directories(folder);
    std::string swapped = kMapping;
    swapped.replace(swapped.find("a:b0,b:b1"), 9, "a:b1,b:b0");
    std::ofstream(folder / "gamecontrollerdb.txt") << "# pads\n" << swapped << "\n";
    io::SetDataDir(rt::String::FromUtf8(folder.string()));

    host::LoadGamepadMappings();
    FakeEvdevPush(EV_KEY, BTN_EAST, 1);
    EXPECT_EQ(Held(Read()), std::vector<int>{kSwing});
    setenv("SDL_GAMECONTROLLERCONFIG", kMapping, 1);
    host::LoadGamepadMappings();
    EXPECT_EQ(Held(Read()), std::vector<int>{kBack});
    std::filesystem::remove_all(folder);
}

class JoystickEvents : public host::EventSink {
public:
    void HandleEvent(const host::Event& event) override {
        if (event.kind == host::EventKind::Joystick) events.push_back(event);
    }
    std::vector<host::Event> events;
};

// A pad pulled out lets go of what it held; one plugged in later is read, mapping and all.
TEST_F(GamepadTest, PadsPluggedInOrOutWhileRunningArePickedUp) {
    setenv("SDL_GAMECONTROLLERCONFIG", kMapping, 1);
    host::GlfwPlatform platform;
    JoystickEvents sink;
    platform.SetEventSink(sink);
    platform.OpenWindow(320, 240, host::window::Decorated);
    windowOpened_ = true;

    FakeEvdevPush(EV_KEY, BTN_SOUTH, 1);
    platform.PollJoysticks();
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(Held(sink.events[0].joystick), std::vector<int>{kSwing});

    sink.events.clear();
    FakeEvdevPlug(0);
    platform.PumpEvents(false);
    platform.PollJoysticks();
    platform.PollJoysticks();
    ASSERT_EQ(sink.events.size(), 1u) << "one idle report for the port, then nothing";
    EXPECT_EQ(sink.events[0].code, 0);
    EXPECT_EQ(Held(sink.events[0].joystick), std::vector<int>{});

    sink.events.clear();
    FakeEvdevPlug(1);
    platform.PumpEvents(false);
    FakeEvdevPush(EV_KEY, BTN_EAST, 1);
    platform.PollJoysticks();
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(Held(sink.events[0].joystick), std::vector<int>{kBack});
}

}  // namespace
