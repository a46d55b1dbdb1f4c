/*
 * Drives the controls through a real input::InputDevice installed as the input port. Key and mouse
 * events, plus joystick axes set directly, go into the device; DoControls and CapturePointer turn
 * them into the shared controls state, and the tests read that state back through its float blocks
 * and through PlayKey, ControlX and the MouseIn helpers. SetUp resets controls, flow and view
 * before each test and turns on both stick-inversion settings. TearDown installs empty ports so
 * later tests see no device. Block 0 of controls.blocks is the keyboard, the block at
 * kControlBlock is the merged one, and the block at 2 * kControlBlock belongs to joystick 1.
 */
#include <gtest/gtest.h>

#include <vector>

#include "GameState.h"
#include "input/InputDevice.h"
#include "kit/Controls.h"
#include "kit/Draw.h"
#include "kit/Ports.h"
#include "kit/State.h"

using namespace yorv;
using testing_support::ResetState;

namespace {

// The key code given to KeyEvent for the right arrow.
constexpr int kRightArrow = 39;

// A real input device fed with host events; joystick axes are set directly, as no joystick
// hardware exists here.
class ControlsTest : public testing::Test {
protected:
    void SetUp() override {
        InstallPorts({.input = &device});
        ResetState(controls);
        ResetState(flow);
        ResetState(view);
        // With both inversion settings at 1, a stick pushed to y = 1 reads as -1 and as up, as the
        // dead-zone test expects.
        player.settings[kSetInvertLeftStick] = 1;
        player.settings[kSetInvertRightStick] = 1;
        // At scale 1 the pointer test's event positions and the positions it checks are the same
        // numbers, for example a press at x 200 gives a centre of 200.
        view.scale = 1;
    }
    // Empty ports leave no input device installed after the test.
    void TearDown() override { InstallPorts({}); }

    void Key(int code, bool down) { device.KeyEvent(down ? input::event::KeyDown : input::event::KeyUp, code); }
    // Only axis 0 is set, which is what the kCtlLeftX and kCtlLeftY slots are read from.
    void Stick(int port, float x, float y) {
        device.joyStates[port].joyX[0] = x;
        device.joyStates[port].joyY[0] = y;
    }
    // Updates of the controls, returning slot 21 of the keyboard and the merged block each time.
    std::vector<std::pair<float, float>> Updates(int count) {
        std::vector<std::pair<float, float>> values;
        for (int i = 0; i < count; ++i) {
            // Each DoControls call is one update, and the ramps below step once per call.
            DoControls();
            values.emplace_back(controls.blocks[kCtlLeftX], controls.blocks[kControlBlock + kCtlLeftX]);
        }
        return values;
    }

    input::InputDevice device;
};

// Both columns are compared within 1e-6, and the message names the column and the update index.
void ExpectRamp(const std::vector<std::pair<float, float>>& got, const std::vector<std::pair<float, float>>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, want[i].first, 1e-6) << "keyboard, update " << i;
        EXPECT_NEAR(got[i].second, want[i].second, 1e-6) << "merged, update " << i;
    }
}

}  // namespace

TEST_F(ControlsTest, KeyboardRampsTheStickAndFallsBack) {
    Key(kRightArrow, true);
    // Held right, the keyboard slot rises by 0.4 per update (0.4, 0.8, then capped at 1), while
    // the merged slot reads 0.4, 0.95, 1.
    ExpectRamp(Updates(4), {{0.4f, 0.4f}, {0.8f, 0.95f}, {1, 1}, {1, 1}});
    EXPECT_EQ(PlayKey(kCtlRight, kDeviceKeyboard), 1);
    Key(kRightArrow, false);
    // Released, the keyboard slot falls by 0.25 per update. The merged slot holds 1 for three
    // updates, then falls by 0.25 per update.
    ExpectRamp(Updates(7), {{0.75f, 1}, {0.5f, 1}, {0.25f, 1}, {0, 0.75f}, {0, 0.5f}, {0, 0.25f}, {0, 0}});
    EXPECT_EQ(PlayKey(kCtlRight, kDeviceKeyboard), 0);
}

TEST_F(ControlsTest, KeyboardAddsToTheFirstJoystick) {
    Stick(0, -0.9f, 0);
    Key(kRightArrow, true);
    std::vector<std::pair<float, float>> got = Updates(4);
    // The merged slot is joystick 0 plus the keyboard ramp: -0.9 + 0.4 = -0.5, -0.9 + 0.8 = -0.1,
    // then -0.9 + 1 = 0.1, where it stays.
    EXPECT_NEAR(got[0].second, -0.5f, 1e-6);
    EXPECT_NEAR(got[1].second, -0.1f, 1e-6);
    EXPECT_NEAR(got[2].second, 0.1f, 1e-6);
    EXPECT_NEAR(got[3].second, 0.1f, 1e-6);
}

TEST_F(ControlsTest, StickDeadZoneAndInvertedY) {
    struct Case {
        float x, y;
        float slotX, slotY;
        bool up, right;
    };
    // (0.25, 0.1) falls in the dead zone and gives 0 with no direction. An x of 0.31 passes
    // through unchanged and counts as right. A y of 1 becomes -1 and counts as up through the
    // inversion setting.
    for (Case c : {Case{0.25f, 0.1f, 0, 0, false, false}, Case{0.31f, 0, 0.31f, 0, false, true},
                   Case{0, 1, 0, -1, true, false}}) {
        // Calling SetUp again clears the state left by the previous case.
        SetUp();
        Stick(1, c.x, c.y);
        DoControls();
        const float* block = &controls.blocks[2 * kControlBlock];  // joystick 1
        EXPECT_FLOAT_EQ(block[kCtlLeftX], c.slotX) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(block[kCtlLeftY], c.slotY) << c.x << "," << c.y;
        EXPECT_EQ(block[kCtlUp] != 0, c.up) << c.x << "," << c.y;
        EXPECT_EQ(block[kCtlRight] != 0, c.right) << c.x << "," << c.y;
    }
}

TEST_F(ControlsTest, ButtonsOfTheClustersAndDevices) {
    for (int code : {90, 74, 32, 13}) {  // Z, J, Space, Enter
        Key(code, true);
        DoControls();
        // Z, J, Space and Enter each press button 1. Each key is released before the next one is
        // tried.
        EXPECT_EQ(PlayKey(kCtlButton1, kDeviceKeyboard), 1) << code;
        Key(code, false);
    }
    for (int code : {27, 192, 46, 8}) {  // Escape, tilde, Delete, Backspace
        Key(code, true);
        DoControls();
        EXPECT_EQ(PlayKey(kCtlBackAlias, kDeviceKeyboard), 1) << code;
        Key(code, false);
    }
    Key(90, true);
    Key(input::kJoyButtonBase + 0, true);  // joystick 0, button 0
    Key(input::kJoyButtonBase + 32 * 2 + 9, true);  // joystick 2, button 9: up
    DoControls();
    // PlayKey returns a count, not a flag: the merged device counts 2 presses of button 1 and the
    // all-devices query counts 3.
    EXPECT_EQ(PlayKey(kCtlButton1, kDeviceMerged), 2);
    EXPECT_EQ(PlayKey(kCtlButton1, kDeviceAll), 3);
    EXPECT_EQ(PlayKey(kCtlUp, 2), 1);
    // Device 2 reads the up button, while device 7 reports nothing.
    EXPECT_EQ(PlayKey(kCtlUp, 7), 0);
    // Setting joyDisable for joystick 2 makes its up button read 0 from the next update on.
    controls.joyDisable[2] = 1;
    DoControls();
    EXPECT_EQ(PlayKey(kCtlUp, 2), 0);
}

TEST_F(ControlsTest, HeldPointerActsAsAStickWhoseCentreFollows) {
    // The press point becomes the pointer stick's centre, so mPadcx is 200.
    device.MouseEvent(input::event::MouseDown, 0, 200, 100);
    CapturePointer();
    EXPECT_EQ(controls.mdAll, 1);
    EXPECT_EQ(controls.mPadcx, 200);
    device.MouseEvent(input::event::MouseMove, 0, 300, 100);
    CapturePointer();
    // Moving 100 units right of the centre saturates mPadx at 1, and the centre is dragged 8 units
    // toward the pointer, to 208.
    EXPECT_EQ(controls.mPadx, 1);
    EXPECT_EQ(controls.mPadcx, 208);
    EXPECT_EQ(controls.msx, 100);
    EXPECT_EQ(ControlX(kDeviceMerged, 0), 1);  // the pointer stick replaces the left stick
    for (int i = 0; i < 10; ++i) CapturePointer();
    // Four more drags give 208 + 4 * 8 = 240. The pointer is then 60 away, which is within 64, so
    // the remaining captures leave the centre there. mPadx is 60 / 64 = 0.9375.
    EXPECT_EQ(controls.mPadcx, 240);  // dragged 8 a frame until the pointer is within 64 units
    EXPECT_FLOAT_EQ(controls.mPadx, 0.9375f);
    // With the pointer at (300, 100), a box from 290 with width 10 ends exactly at 300 and counts;
    // one starting at 301 does not.
    EXPECT_EQ(MouseIn(290, 90, 10, 10), 1);  // edges included
    EXPECT_EQ(MouseIn(301, 90, 10, 10), 0);
    EXPECT_EQ(MouseIn_Centered(300, 100, 2, 2), 1);
    // The point (303, 104) lies exactly 5 from the pointer (a 3-4-5 triangle), so radius 5
    // includes the pointer and radius 4.9 does not.
    EXPECT_EQ(MouseIn_Radius(303, 104, 5), 1);
    EXPECT_EQ(MouseIn_Radius(303, 104, 4.9f), 0);
    // The disable flag for button 0 is set before the release. The release clears it, ends the
    // press and parks the centre at -100.
    controls.mdis[0] = 1;
    device.MouseEvent(input::event::MouseUp, 0, 300, 100);
    CapturePointer();
    EXPECT_EQ(controls.mdAll, 0);
    EXPECT_EQ(controls.mPadcx, -100);
    EXPECT_EQ(controls.mdis[0], 0);
    EXPECT_EQ(MouseIn(290, 90, 10, 10), 0);
}

TEST_F(ControlsTest, LockKeysLocksEverything) {
    LockKeys();
    for (int i = 0; i < 50; ++i) {
        // LockKeys sets the first 50 entries of both the key and mouse disable arrays to 1.
        EXPECT_EQ(controls.kdis[i], 1);
        EXPECT_EQ(controls.mdis[i], 1);
    }
}
