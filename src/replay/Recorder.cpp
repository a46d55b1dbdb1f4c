#include "replay/Recorder.h"

#include "kit/Draw.h"
#include "kit/State.h"
#include "replay/ReplayFile.h"
#include "save/SaveRecord.h"
#include "world/World.h"

namespace replay {

namespace {

constexpr std::size_t kReservedUpdates = 15 * 60 * 60;  // a quarter of an hour

// The update to come starts a run: the menu asked for one and nothing is loading or open over it.
bool RunStartsNext() {
    using namespace yorv;
    return flow.mode == GameMode::StartingRun && flow.loader == 0 && flow.overlay == Overlay::None;
}

bool SameJoystick(const input::JoyState& a, const input::JoyState& b) {
    return a.joyX == b.joyX && a.joyY == b.joyY && a.joyZ == b.joyZ && a.buttons == b.buttons;
}

}  // namespace

Recorder::Recorder(input::InputDevice& device) : device_(device) {
    pending_.reserve(256);
    heldBefore_ = HeldInput::Of(device_);
    lastJoystick_ = device_.joyStates;
    device_.SetTap(this);
}

Recorder::~Recorder() { device_.SetTap(nullptr); }

void Recorder::Add(const InputEvent& event) {
    // What the device ignores changes nothing, and a file could not hold it. More than a run may
    // hold ends the recording at the next update, so there is no use keeping them.
    if (Storable(event) && pending_.size() <= limits_.eventsPerUpdate) pending_.push_back(event);
}

void Recorder::OnKey(int event, int data) { Add({InputKind::Key, event, data, 0, 0, {}}); }

void Recorder::OnMouse(int event, int data, float x, float y) { Add({InputKind::Mouse, event, data, x, y, {}}); }

void Recorder::OnTouch(int event, int data, float x, float y) { Add({InputKind::Touch, event, data, x, y, {}}); }

void Recorder::OnJoystick(int port, const input::JoyState& state) {
    if (port < 0 || port >= input::kJoystickPorts) return;
    // A joystick is polled before every update; only a change is input worth keeping.
    if (SameJoystick(lastJoystick_[port], state)) return;
    lastJoystick_[port] = state;
    Add({InputKind::Joystick, 0, port, 0, 0, state});
}

void Recorder::OnKeyHit(int code) { Add({InputKind::KeyHit, 0, code, 0, 0, {}}); }

void Recorder::OnRender(int width, int height) {
    // Past the file's limit the recording ends at the next update; nothing more is counted.
    if (!recording_ || renders_ > limits_.renders) return;
    if (width != width_ || height != height_) {
        run_.sizes.push_back({renders_, width, height});
        width_ = width;
        height_ = height;
    }
    ++renders_;
    ++rendersSinceUpdate_;
}

void Recorder::Start(int clock) {
    using namespace yorv;
    recording_ = true;
    run_ = replay::Recording();
    Header& h = run_.header;
    h.gameVersion = ORV_VERSION;
    h.difficulty = run.gameType;
    h.idA = player.idA;
    h.idB = player.idB;
    h.name = MyName().ToUtf8();
    h.clockSeed = clock;
    run_.start = CaptureStart(heldBefore_, run.gameType);
    run_.clocks.reserve(kReservedUpdates);
    run_.renders.reserve(kReservedUpdates);
    run_.eventCounts.reserve(kReservedUpdates);
    run_.events.reserve(kReservedUpdates / 4);
    run_.hashes.reserve(kReservedUpdates / kHashInterval + 1);
    renders_ = 0;
    rendersSinceUpdate_ = 0;
    width_ = view.realW;
    height_ = view.realH;
    run_.sizes.push_back({0, width_, height_});
}

void Recorder::BeginUpdate(int clock) {
    if (!recording_ && RunStartsNext()) Start(clock);
    if (!recording_) return;
    // The update consumes all of it: a run that cannot hold it could not be verified.
    if (rendersSinceUpdate_ > limits_.rendersPerUpdate || pending_.size() > limits_.eventsPerUpdate ||
        clock < 0 || clock > kMostClock) {
        Drop();
        return;
    }
    run_.clocks.push_back(clock);
    run_.renders.push_back(rendersSinceUpdate_);
    rendersSinceUpdate_ = 0;
    run_.eventCounts.push_back(static_cast<std::uint32_t>(pending_.size()));
    run_.events.insert(run_.events.end(), pending_.begin(), pending_.end());
}

void Recorder::Drop() {
    run_ = replay::Recording();
    recording_ = false;
}

void Recorder::EndUpdate() {
    using namespace yorv;
    pending_.clear();
    if (!recording_) {
        // The run's start state holds the device as this update leaves it.
        if (RunStartsNext()) heldBefore_ = HeldInput::Of(device_);
        return;
    }
    std::size_t updates = run_.Updates();
    bool finished = flow.mode == GameMode::Menu;
    if (updates % kHashInterval == 0 || finished) run_.hashes.push_back(RunStateHash());
    if (finished) {
        Header& h = run_.header;
        h.score = static_cast<std::int32_t>(Hero(kPlrScore));
        h.awards = static_cast<std::int32_t>(Hero(kPlrAwards));
        h.endReason = run.endReason;
        finished_ = std::move(run_);
        run_ = replay::Recording();
        recording_ = false;
    } else if (updates >= limits_.updates || run_.events.size() >= limits_.events || renders_ > limits_.renders) {
        Drop();  // too long to keep, or to verify
    }
}

std::optional<replay::Recording> Recorder::TakeFinished() {
    std::optional<replay::Recording> run = std::move(finished_);
    finished_.reset();
    return run;
}

}  // namespace replay
