// Watching a recorded run in the window: the run is played again update by update (four at a
// time while Tab is held) with its screens, sounds and particles, and its last picture is held
// for two seconds. Escape leaves at any time. The player's own profile, switches and tables are
// kept aside and put back when watching ends; nothing is saved or submitted meanwhile.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kit/Controls.h"
#include "kit/Draw.h"
#include "kit/Ports.h"
#include "kit/State.h"
#include "replay/Playback.h"
#include "replay/ReplayScreens.h"

namespace yorv {

// The run in a replay file; empty, with the reason, when it cannot be read.
std::optional<replay::Recording> ReadReplay(const std::string& file, std::string& error);

class Watching {
public:
    // Null, with the reason, when the run cannot be played.
    static std::unique_ptr<Watching> Start(replay::Recording run, std::string& error);
    ~Watching();
    Watching(const Watching&) = delete;
    Watching& operator=(const Watching&) = delete;

    // One update of the window; false once watching is over.
    bool Update();
    void Render(int width, int height) const;

private:
    explicit Watching(replay::Recording run);

    replay::Playback playback_;
    replay::ReplayScreens screens_{180};
    int holdUpdates_ = 120;  // the last picture stays this long
    // What watching changes and puts back.
    Ports ports_;
    std::unique_ptr<Player> player_;
    std::unique_ptr<OnlineTables> online_;
    Flow flow_;
    Controls controls_;
    View view_;
};

}  // namespace yorv
