#include "replay/ReplayScreens.h"

#include "kit/State.h"
#include "world/OptionsScreen.h"

namespace replay {

void ReplayScreens::Loading() { yorv::flow.loader = 0; }

void ReplayScreens::Overlays() {
    if (yorv::flow.overlay == yorv::Overlay::Options) yorv::Options();
}

}  // namespace replay
