// A fixture that drives the screens in-process: a real input device fed key events, and the
// control housekeeping run before each screen update as the game's update does it.
#pragma once

#include <gtest/gtest.h>

#include "GameState.h"
#include "input/InputDevice.h"
#include "kit/Controls.h"
#include "kit/Draw.h"
#include "kit/Ports.h"
#include "kit/State.h"

namespace screens_test {

class ScreenInput : public testing::Test {
protected:
    void SetUp() override {
        yorv::InstallPorts({.input = &device_});
        testing_support::ResetState(yorv::controls);
        testing_support::ResetState(yorv::flow);
        testing_support::ResetState(yorv::view);
        yorv::view.scale = 1;
    }
    void TearDown() override { yorv::InstallPorts({}); }

    void Press(int key) { device_.KeyEvent(input::event::KeyDown, key); }
    void Release(int key) { device_.KeyEvent(input::event::KeyUp, key); }
    // A typed character; after Poll, so that the screen updated next sees it.
    void Type(int character) { device_.KeyEvent(input::event::KeyChar, character); }
    // The controls of one update, as the housekeeping builds them before the screens run.
    void Poll() {
        yorv::drawList.sprtup = 0;
        yorv::CapturePointer();
        yorv::DoControls();
        device_.EndUpdate();
    }

    static constexpr int kUp = 38, kDown = 40, kLeft = 37, kRight = 39, kEnter = 13, kEscape = 27, kZ = 90, kX = 88;

private:
    input::InputDevice device_;
};

}  // namespace screens_test
