/*
 * Runs a replayed run's screens: loading just resets the loader, and the overlays draw the options
 * screen when open, then a caption strip while updates are left on its countdown.
 */
#include "replay/ReplayScreens.h"

#include <algorithm>

#include "kit/Draw.h"
#include "kit/State.h"
#include "world/OptionsScreen.h"

namespace replay {

void ReplayScreens::Loading() { yorv::flow.loader = 0; }

void ReplayScreens::Overlays() {
    using namespace yorv;
    if (flow.overlay == Overlay::Options) Options();
    if (captionUpdates_ <= 0) return;
    --captionUpdates_;
    // Full until 30 updates remain, then fading linearly: 15 left gives 0.5.
    float fade = std::min(1.0f, static_cast<float>(captionUpdates_) / 30.0f);
    float w = static_cast<float>(view.jscrw), h = static_cast<float>(view.jscrh);
    ResetDraw();
    SetCol(0, 0, 0, 0.5f * fade);
    Rect(0, h - 36, w, 36, 0, 0);
    ResetDraw();
    SetSize(0.45f);
    Alpha(fade);
    Text(w / 2, h - 18, "Replay  -  hold Tab: 4x  -  Esc: leave", 1, 1);
    ResetDraw();
}

}  // namespace replay
