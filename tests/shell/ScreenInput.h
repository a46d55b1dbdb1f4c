// A fixture that drives the screens in-process: a real input device fed key events, and the
// control housekeeping run before each screen update as the game's update does it.
#pragma once

#include <gtest/gtest.h>

#include "kit/Controls.h"
#include "kit/Draw.h"
#include "kit/State.h"
#include "input/InputDevice.h"

namespace screens_test {

class ScreenInput : public testing::Test {
protected:
    void SetUp() override {
        input::SetInputDevice(&device_);
        yorv::kdis.fill(0);
        yorv::mdis.fill(0);
        yorv::YORV_MenuPos.fill(0);
        yorv::YORV_Control.fill(0);
        yorv::YORV_OptCred = 0;
        yorv::YORV_Scale = 1;
        yorv::jscrw = 800;
        yorv::jscrh = 600;
    }
    void TearDown() override { input::SetInputDevice(nullptr); }

    void Press(int key) { device_.KeyEvent(input::event::KeyDown, key); }
    void Release(int key) { device_.KeyEvent(input::event::KeyUp, key); }
    // The controls of one update, as the housekeeping builds them before the screens run.
    void Poll() {
        yorv::Sprtup = 0;
        yorv::CapturePointer();
        yorv::DoControls();
        device_.EndUpdate();
    }

    static constexpr int kUp = 38, kDown = 40, kLeft = 37, kRight = 39, kEnter = 13, kEscape = 27, kZ = 90, kX = 88;

private:
    input::InputDevice device_;
};

}  // namespace screens_test
