/*
 * Replays a recorded run through the game one update at a time. Begin applies the recorded start
 * state and takes over the clock and input ports. Each Step then plays that update's renders,
 * delivers its input, sets the clock, runs the update and compares the state hash wherever the
 * recording holds one.
 */
#include "replay/Playback.h"

#include "kit/Draw.h"
#include "kit/State.h"
#include "replay/StartState.h"

namespace replay {

Playback::Playback(replay::Recording run) : run_(std::move(run)) {}

bool Playback::Begin() {
    if (!ApplyStart(run_.start, run_.header.difficulty, device_, error_)) return false;
    yorv::Ports ports = yorv::InstalledPorts();
    ports.clock = this;
    ports.input = &device_;
    yorv::InstallPorts(ports);
    width_ = yorv::view.realW;
    height_ = yorv::view.realH;
    return true;
}

// Plays the renders recorded before this update. Each size change whose render index has been
// reached is applied before that render, so every render sees the size the recording saw.
void Playback::Renders(std::size_t update) {
    for (std::uint32_t r = 0; r < run_.renders[update]; ++r, ++renders_) {
        for (; nextSize_ < run_.sizes.size() && run_.sizes[nextSize_].render <= renders_; ++nextSize_) {
            width_ = run_.sizes[nextSize_].width;
            height_ = run_.sizes[nextSize_].height;
        }
        yorv::SimulateRender(width_, height_);
    }
}

// Delivers this update's slice of the flat event stream. The cursor also stops at the stream's
// end, so a count larger than what is left delivers nothing more.
void Playback::DeliverInput(std::size_t update) {
    std::size_t end = nextEvent_ + run_.eventCounts[update];
    for (; nextEvent_ < end && nextEvent_ < run_.events.size(); ++nextEvent_) {
        const InputEvent& e = run_.events[nextEvent_];
        switch (e.kind) {
        case InputKind::Key: device_.KeyEvent(e.event, e.data); break;
        case InputKind::Mouse: device_.MouseEvent(e.event, e.data, e.x, e.y); break;
        case InputKind::Touch: device_.TouchEvent(e.event, e.data, e.x, e.y); break;
        case InputKind::Joystick: device_.JoystickEvent(e.data, e.joystick); break;
        case InputKind::KeyHit: device_.PutKeyHit(e.data); break;
        }
    }
}

bool Playback::Step(yorv::Screens& screens) {
    if (Done() || !error_.empty()) return false;
    std::size_t update = next_;
    Renders(update);
    DeliverInput(update);
    clock_ = run_.clocks[update];
    yorv::UpdateGame(screens);
    device_.EndUpdate();
    ++next_;
    bool last = Done();
    // Checks follow the recorder's pattern: after every kHashInterval-th update and after the
    // last. For example, 1300 updates are checked after updates 600, 1200 and 1300.
    if ((next_ % kHashInterval == 0 || last) && nextHash_ < run_.hashes.size()) {
        if (RunStateHash() != run_.hashes[nextHash_])
            error_ = "the run's state differs from the recording at update " + std::to_string(next_);
        ++nextHash_;
    }
    return error_.empty();
}

}  // namespace replay
