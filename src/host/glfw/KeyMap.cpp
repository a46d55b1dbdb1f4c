/*
 * Translates GLFW input into the game's codes and stick values. Key numbers pass through for
 * digits and capital letters, and otherwise go through a byte table built at compile time. Raw
 * joysticks are read through one of two fixed layouts, chosen by their axis and button counts.
 * Pads in GLFW's standard layout go through a button table. Each function keeps no state; the
 * joystick mappers overwrite all six axes and all 32 buttons of the JoyState they are given.
 */
#include "host/glfw/KeyMap.h"

#include <GLFW/glfw3.h>

#include <array>
#include <cstddef>

namespace host {

namespace {

// One byte per GLFW key from 32 to 345; digits and letters pass through before the table.
constexpr std::array<unsigned char, 314> BuildKeyTable() {
    // Zero-filled, so every key not set below translates to 0; 314 slots cover keys 32 through 345
    // (345 - 32 + 1).
    std::array<unsigned char, 314> t{};
    // Slot is key - 32, so key 32 lands in slot 0 and key 345 in slot 313; codes are narrowed to
    // one byte.
    auto set = [&t](int key, int code) { t[static_cast<std::size_t>(key - 32)] = static_cast<unsigned char>(code); };
    set(32, 32);
    set(39, 222);
    set(34, 222);
    set(44, 188);
    set(45, 189);
    set(46, 190);
    set(47, 191);
    set(59, 186);
    set(61, 187);
    set(91, 219);
    set(92, 220);
    set(93, 221);
    set(96, 192);
    set(126, 192);
    set(256, 27);
    set(257, 13);
    set(258, 9);
    set(259, 8);
    set(260, 45);
    set(261, 46);
    set(262, 39);
    set(263, 37);
    set(264, 40);
    set(265, 38);
    set(266, 33);
    set(267, 34);
    set(268, 36);
    set(269, 35);
    // Twelve consecutive keys from 290 go to consecutive codes from 112, so key 295 gives 117.
    for (int f = 0; f < 12; ++f) set(290 + f, 112 + f);
    // Ten keys from 320 go to codes 96 through 105.
    for (int k = 0; k < 10; ++k) set(320 + k, 96 + k);
    set(330, 110);
    set(331, 111);
    set(332, 106);
    set(333, 109);
    set(334, 107);
    set(340, 16);
    set(344, 16);
    set(341, 17);
    set(345, 17);
    return t;
}
constexpr auto kKeyTable = BuildKeyTable();

// An axis output is a device axis, a negated device axis, or a device button read as 0 or 1.
struct AxisSource {
    enum Kind { Axis, NegatedAxis, Button } kind;
    int index;
};

// Names the source of each of the six axes, and the device button behind each of game buttons
// 0-13; game buttons 14-31 are never set from a layout.
struct JoystickMap {
    AxisSource axes[6];  // joyX[0], joyY[0], joyZ[0], joyX[1], joyY[1], joyZ[1]
    int buttons[14];
};

// Used only for a device with exactly 5 axes and 14 buttons; game button m reads device button
// buttons[m], so game button 8 reads device button 13.
constexpr JoystickMap kMapA = {
    {{AxisSource::Axis, 0}, {AxisSource::NegatedAxis, 1}, {AxisSource::Axis, 2},
     {AxisSource::Axis, 4}, {AxisSource::NegatedAxis, 3}, {AxisSource::NegatedAxis, 2}},
    {0, 1, 2, 3, 4, 5, 6, 7, 13, 10, 11, 12, 8, 9}};
// Used for every other device; both third axes come from device buttons 6 and 7, so they are only
// ever 0 or 1.
constexpr JoystickMap kMapB = {
    {{AxisSource::Axis, 0}, {AxisSource::Axis, 1}, {AxisSource::Button, 6},
     {AxisSource::Axis, 2}, {AxisSource::NegatedAxis, 3}, {AxisSource::Button, 7}},
    {1, 2, 0, 3, 4, 5, 8, 9, 15, 12, 13, 14, 10, 11}};

// Game button of each standard-layout button; -1 for none. Game buttons: 0 swing, 1 hop, 4 and 5
// shoulders, 6, 7 and 14 back, 8-11 left, up, right, down.
constexpr std::array<int, GLFW_GAMEPAD_BUTTON_LAST + 1> BuildGamepadTable() {
    std::array<int, GLFW_GAMEPAD_BUTTON_LAST + 1> t{};
    // A standard button left at -1 feeds no game button and is skipped by MapGamepad.
    t.fill(-1);
    t[GLFW_GAMEPAD_BUTTON_A] = 0;
    t[GLFW_GAMEPAD_BUTTON_X] = 1;
    // X and Y both feed game button 1; MapGamepad only ever sets buttons true, so either one held
    // presses it.
    t[GLFW_GAMEPAD_BUTTON_Y] = 1;
    t[GLFW_GAMEPAD_BUTTON_B] = 6;
    t[GLFW_GAMEPAD_BUTTON_START] = 7;
    t[GLFW_GAMEPAD_BUTTON_BACK] = 14;
    t[GLFW_GAMEPAD_BUTTON_LEFT_BUMPER] = 4;
    t[GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER] = 5;
    t[GLFW_GAMEPAD_BUTTON_DPAD_LEFT] = 8;
    t[GLFW_GAMEPAD_BUTTON_DPAD_UP] = 9;
    t[GLFW_GAMEPAD_BUTTON_DPAD_RIGHT] = 10;
    t[GLFW_GAMEPAD_BUTTON_DPAD_DOWN] = 11;
    return t;
}
constexpr std::array<int, GLFW_GAMEPAD_BUTTON_LAST + 1> kGamepadButtons = BuildGamepadTable();

}  // namespace

int TransKey(int key) {
    // Digits and capital letters keep their number: key 65 returns 65 without a table lookup.
    if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90)) return key;
    if (key < 32 || key > 345) return 0;
    return kKeyTable[static_cast<std::size_t>(key - 32)];
}

void MapJoystick(const float* axes, int axisCount, const unsigned char* buttons, int buttonCount,
                 input::JoyState& state) {
    // A device with 5 axes and 16 buttons gets kMapB, as does any other count.
    const JoystickMap& map = axisCount == 5 && buttonCount == 14 ? kMapA : kMapB;
    auto read = [&](const AxisSource& source) -> float {
        switch (source.kind) {
        // An index past the device's count reads 0.0, so a device with fewer axes than the layout
        // names leaves those outputs at rest.
        case AxisSource::Axis: return source.index < axisCount ? axes[source.index] : 0.0f;
        case AxisSource::NegatedAxis: return source.index < axisCount ? -axes[source.index] : 0.0f;
        case AxisSource::Button: return source.index < buttonCount && buttons[source.index] == 1 ? 1.0f : 0.0f;
        }
        return 0.0f;
    };
    state.joyX[0] = read(map.axes[0]);
    state.joyY[0] = read(map.axes[1]);
    state.joyZ[0] = read(map.axes[2]);
    state.joyX[1] = read(map.axes[3]);
    state.joyY[1] = read(map.axes[4]);
    state.joyZ[1] = read(map.axes[5]);
    // All 32 buttons are cleared because the loop below writes only the first 14.
    state.buttons.fill(false);
    for (int m = 0; m < 14; ++m) {
        int b = map.buttons[m];
        state.buttons[static_cast<std::size_t>(m)] = b < buttonCount && buttons[b] == 1;
    }
}

void MapGamepad(const GLFWgamepadstate& pad, input::JoyState& state) {
    // The standard layout has the sticks' up negative like the game, and triggers from -1 at rest.
    auto trigger = [](float value) { return (value + 1.0f) / 2.0f; };
    state.joyX[0] = pad.axes[GLFW_GAMEPAD_AXIS_LEFT_X];
    state.joyY[0] = pad.axes[GLFW_GAMEPAD_AXIS_LEFT_Y];
    // Rescales the trigger from -1..1 to 0..1: rest (-1) gives 0, a half pull (0) gives 0.5, a
    // full pull gives 1.
    state.joyZ[0] = trigger(pad.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER]);
    state.joyX[1] = pad.axes[GLFW_GAMEPAD_AXIS_RIGHT_X];
    state.joyY[1] = pad.axes[GLFW_GAMEPAD_AXIS_RIGHT_Y];
    state.joyZ[1] = trigger(pad.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER]);
    state.buttons.fill(false);
    for (std::size_t b = 0; b < kGamepadButtons.size(); ++b)
        if (kGamepadButtons[b] >= 0 && pad.buttons[b] == GLFW_PRESS)
            state.buttons[static_cast<std::size_t>(kGamepadButtons[b])] = true;
}

}  // namespace host
