// The recorder: every run the game plays, from the update that starts it to the return to the
// menu, pauses and the options opened from the pause menu included. It taps the input device,
// and the shell tells it of every update (with the clock that update reads) and every render.
// Recording allocates nothing per update: its streams are reserved for a quarter of an hour of
// play as the run starts, and only a longer run grows them.
#pragma once

#include <optional>
#include <vector>

#include "replay/Recording.h"
#include "replay/ReplayFile.h"
#include "replay/StartState.h"

namespace replay {

class Recorder final : public input::InputTap {
public:
    explicit Recorder(input::InputDevice& device);
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Before the game's update, with the clock value the update reads: starts recording when the
    // update starts a run.
    void BeginUpdate(int clock);
    // After the game's update: ends the recording when the run went back to the menu.
    void EndUpdate();
    // A render of a window of this size (device pixels).
    void OnRender(int width, int height);

    bool Recording() const { return recording_; }
    // The run finished since the last call, if any.
    std::optional<replay::Recording> TakeFinished();

    void OnKey(int event, int data) override;
    void OnMouse(int event, int data, float x, float y) override;
    void OnTouch(int event, int data, float x, float y) override;
    void OnJoystick(int port, const input::JoyState& state) override;
    void OnKeyHit(int code) override;

private:
    void Start(int clock);
    // Ends the recording without keeping it: the run went past what a file may hold.
    void Drop();
    void Add(const InputEvent& event);

    input::InputDevice& device_;
    HeldInput heldBefore_;             // the device as the update before a run's start left it
    std::vector<InputEvent> pending_;  // input delivered since the last update
    std::array<input::JoyState, input::kJoystickPorts> lastJoystick_{};  // joysticks as last delivered
    bool recording_ = false;
    std::uint32_t renders_ = 0;        // renders of the run so far
    std::uint32_t rendersSinceUpdate_ = 0;
    int width_ = 0, height_ = 0;       // the size of the last render
    Limits limits_;  // what a file may hold; a run past them is not kept
    replay::Recording run_;
    std::optional<replay::Recording> finished_;
};

}  // namespace replay
