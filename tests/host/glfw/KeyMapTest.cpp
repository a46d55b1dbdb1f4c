/*
 * Tests the host keyboard and joystick translation. TransKey turns GLFW key codes into the game's
 * key codes, and MapJoystick fills an input::JoyState from raw axis and button arrays. The two
 * MapJoystick calls differ only in their axis and button counts, and their expectations show two
 * different layouts. A device with fewer inputs than a layout reads must leave the rest of the
 * state at zero and unpressed.
 */
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include "host/glfw/KeyMap.h"

using host::TransKey;

// The table gives each GLFW key with the code the game expects. Keys the game has no code for map
// to 0, including GLFW_KEY_UNKNOWN and values such as 5 and 400 that GLFW names no key for.
TEST(KeyMapTest, GlfwKeysBecomeGameCodes) {
    const std::pair<int, int> cases[] = {
        {GLFW_KEY_A, 65},         {GLFW_KEY_Z, 90},          {GLFW_KEY_0, 48},
        {GLFW_KEY_SPACE, 32},     {GLFW_KEY_APOSTROPHE, 222}, {GLFW_KEY_COMMA, 188},
        {GLFW_KEY_SLASH, 191},    {GLFW_KEY_SEMICOLON, 186},  {GLFW_KEY_EQUAL, 187},
        {GLFW_KEY_LEFT_BRACKET, 219}, {GLFW_KEY_GRAVE_ACCENT, 192}, {GLFW_KEY_ESCAPE, 27},
        {GLFW_KEY_ENTER, 13},     {GLFW_KEY_BACKSPACE, 8},    {GLFW_KEY_DELETE, 46},
        {GLFW_KEY_RIGHT, 39},     {GLFW_KEY_UP, 38},          {GLFW_KEY_PAGE_UP, 33},
        {GLFW_KEY_END, 35},       {GLFW_KEY_F1, 112},         {GLFW_KEY_F12, 123},
        {GLFW_KEY_KP_0, 96},      {GLFW_KEY_KP_9, 105},       {GLFW_KEY_KP_DECIMAL, 110},
        {GLFW_KEY_KP_ADD, 107},   {GLFW_KEY_LEFT_SHIFT, 16},  {GLFW_KEY_RIGHT_CONTROL, 17},
        // Keys the game does not know produce nothing at all.
        {GLFW_KEY_KP_ENTER, 0},   {GLFW_KEY_LEFT_ALT, 0},     {GLFW_KEY_CAPS_LOCK, 0},
        {GLFW_KEY_F13, 0},        {GLFW_KEY_MENU, 0},         {GLFW_KEY_UNKNOWN, 0},
        {5, 0},                   {400, 0},
    };
    for (auto [key, code] : cases) EXPECT_EQ(TransKey(key), code) << "GLFW key " << key;
}

TEST(KeyMapTest, JoystickLayoutsMapAxesAndButtons) {
    // With 5 axes and 14 buttons, layout A negates axis 1, so axes[1] = -1.0 reads back as joyY[0]
    // = 1.0, while axes[0] = 0.25 passes through unchanged as joyX[0].
    float axes[6] = {0.25f, -1.0f, 0.5f, 0.75f, -0.5f, 0.0f};
    unsigned char buttons[16] = {};
    buttons[13] = 1;  // layout A puts device button 13 on game button 8
    input::JoyState a;
    host::MapJoystick(axes, 5, buttons, 14, a);
    EXPECT_FLOAT_EQ(a.joyX[0], 0.25f);
    EXPECT_FLOAT_EQ(a.joyY[0], 1.0f);
    EXPECT_FLOAT_EQ(a.joyZ[0], 0.5f);
    EXPECT_FLOAT_EQ(a.joyX[1], -0.5f);
    EXPECT_FLOAT_EQ(a.joyY[1], -0.75f);
    EXPECT_FLOAT_EQ(a.joyZ[1], -0.5f);
    EXPECT_TRUE(a.buttons[8]);

    input::JoyState b;
    buttons[6] = 1;  // layout B reads device button 6 as the left trigger
    buttons[0] = 1;  // and device button 0 as game button 2
    // The same arrays with 6 axes and 16 buttons give layout B. Here axes[1] = -1.0 stays -1.0,
    // device button 6 drives joyZ[0] to 1.0, and device button 0 lands on game button 2 rather
    // than 0.
    host::MapJoystick(axes, 6, buttons, 16, b);
    EXPECT_FLOAT_EQ(b.joyY[0], -1.0f);
    EXPECT_FLOAT_EQ(b.joyZ[0], 1.0f);
    EXPECT_FLOAT_EQ(b.joyX[1], 0.5f);
    EXPECT_FLOAT_EQ(b.joyY[1], -0.75f);
    EXPECT_FLOAT_EQ(b.joyZ[1], 0.0f);
    EXPECT_TRUE(b.buttons[2]);
    EXPECT_TRUE(b.buttons[10]);  // device button 13
    EXPECT_FALSE(b.buttons[0]);

    // A tiny device: what it lacks reads as zero and unpressed.
    input::JoyState tiny;
    // Every button starts true, so the false checks below prove that MapJoystick clears buttons
    // the one-button device lacks instead of leaving them set.
    tiny.buttons.fill(true);
    host::MapJoystick(axes, 1, buttons, 1, tiny);
    EXPECT_FLOAT_EQ(tiny.joyY[0], 0.0f);
    EXPECT_FALSE(tiny.buttons[1]);
    EXPECT_FALSE(tiny.buttons[31]);
}
