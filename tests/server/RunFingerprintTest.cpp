// The fingerprint of a run's input: the same whatever the header says, different for any change to
// the input, and the same value however the recording keeps its columns in memory (the words fed
// are fixed: four bytes each, little-endian, lengths first).
#include <gtest/gtest.h>

#include <functional>

#include "RunFingerprint.h"

using namespace scoreserver;

namespace {

// Two updates, a key event and a joystick event.
replay::Recording SmallRun() {
    replay::Recording run;
    run.header = {"1.0.0", 1, 20240101, 123, "Ann", 7, 300, 2, 1};
    run.clocks = {100, -5};
    run.renders = {1, 2};
    run.eventCounts = {2, 0};
    replay::InputEvent key{replay::InputKind::Key, 3, 39, 1.5f, -2.25f, {}};
    replay::InputEvent stick{replay::InputKind::Joystick, 0, 1, 0, 0, {}};
    stick.joystick.joyX = {0.5f, -1.0f};
    stick.joystick.joyZ = {0.25f, 0.0f};
    stick.joystick.buttons[3] = true;
    run.events = {key, stick};
    return run;
}

}  // namespace

TEST(RunFingerprintTest, TheInputAloneMakesTheFingerprint) {
    // Worked out apart from this code, from the words as documented.
    EXPECT_EQ(RunFingerprint(SmallRun()), "68750921d20f1dd0f4dbe9bc595efc462763330cc5ed703af71ce1d1ea6dee1e");

    const struct {
        const char* change;
        std::function<void(replay::Recording&)> apply;
        bool same;
    } cases[] = {
        {"another identity, name, score and version",
         [](replay::Recording& r) { r.header = {"1.0.1", 1, 20250505, 999, "Forger", 7, 900, 9, 2}; }, true},
        {"a clock", [](replay::Recording& r) { r.clocks[1] = -4; }, false},
        {"a render count", [](replay::Recording& r) { r.renders[0] = 2; }, false},
        {"events moved to another update", [](replay::Recording& r) { r.eventCounts = {1, 1}; }, false},
        {"an event's kind", [](replay::Recording& r) { r.events[0].kind = replay::InputKind::KeyHit; }, false},
        {"an event's event", [](replay::Recording& r) { r.events[0].event = 4; }, false},
        {"an event's data", [](replay::Recording& r) { r.events[0].data = 40; }, false},
        {"an event's x", [](replay::Recording& r) { r.events[0].x = 1.25f; }, false},
        {"an event's y", [](replay::Recording& r) { r.events[0].y = 0; }, false},
        {"a stick's axis", [](replay::Recording& r) { r.events[1].joystick.joyY[1] = 0.5f; }, false},
        {"a stick's button", [](replay::Recording& r) { r.events[1].joystick.buttons[31] = true; }, false},
        {"an update more", [](replay::Recording& r) {
             r.clocks.push_back(0);
             r.renders.push_back(0);
             r.eventCounts.push_back(0);
         }, false},
    };
    for (const auto& c : cases) {
        replay::Recording changed = SmallRun();
        c.apply(changed);
        EXPECT_EQ(RunFingerprint(changed) == RunFingerprint(SmallRun()), c.same) << c.change;
    }
}

TEST(RunFingerprintTest, BytesHashIsBlake2bOfTheBytes) {
    EXPECT_EQ(BytesHash("orvanel"), "eee15b89aa840393896bd7f565ba3bea4ef0010317cddd41ded6ba18b77c4e32");
    EXPECT_NE(BytesHash(std::string_view("a\0b", 3)), BytesHash(std::string_view("a\0c", 3)));
}
