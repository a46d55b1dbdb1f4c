// The screens a replayed run meets besides its own: the options screen the pause menu opens.
// Nothing is loaded, saved or submitted.
#pragma once

#include "world/Update.h"

namespace replay {

class ReplayScreens final : public yorv::Screens {
public:
    // Watching shows how to speed up and leave for this many updates at the start.
    explicit ReplayScreens(int captionUpdates = 0) : captionUpdates_(captionUpdates) {}
    void Loading() override;
    void Menu() override {}
    void RunRecorded() override {}
    void Overlays() override;

private:
    int captionUpdates_;
};

}  // namespace replay
