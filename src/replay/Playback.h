// Plays a recorded run again, update by update: before each update the renders the run recorded
// move the camera as they moved it, the recorded input reaches the playback's own input device
// and the clock stands at the recorded value; after it the state is checked against the hash the
// run recorded there. Watching (in the window) and verifying (without one) both drive it.
#pragma once

#include <string>

#include "kit/Ports.h"
#include "replay/Recording.h"
#include "world/Update.h"

namespace replay {

class Playback final : public yorv::Clock {
public:
    explicit Playback(replay::Recording run);

    // Puts the game in the state the run began from and installs the playback's clock and input
    // device (the other ports stay as they are). False, with the reason, for a damaged start.
    bool Begin();
    // Plays the next update. False once the run's state left the recorded one (see Error()).
    bool Step(yorv::Screens& screens);
    bool Done() const { return next_ >= run_.Updates(); }
    std::size_t UpdatesPlayed() const { return next_; }
    const replay::Recording& Run() const { return run_; }
    const std::string& Error() const { return error_; }

    int Millisecs() override { return clock_; }

private:
    void DeliverInput(std::size_t update);
    void Renders(std::size_t update);

    replay::Recording run_;
    input::InputDevice device_;
    std::size_t next_ = 0;        // the update to play next
    std::size_t nextEvent_ = 0;
    std::size_t nextSize_ = 0;
    std::uint32_t renders_ = 0;   // renders played so far
    int width_ = 0, height_ = 0;  // the window size of the renders
    std::size_t nextHash_ = 0;
    int clock_ = 0;
    std::string error_;
};

}  // namespace replay
