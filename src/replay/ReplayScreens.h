// The screens a replayed run meets besides its own: the options screen the pause menu opens.
// Nothing is loaded, saved or submitted.
#pragma once

#include "world/Update.h"

namespace replay {

class ReplayScreens final : public yorv::Screens {
public:
    void Loading() override;
    void Menu() override {}
    void RunRecorded() override {}
    void Overlays() override;
};

}  // namespace replay
