#include "world/Update.h"

#include "kit/Draw.h"
#include "kit/Housekeeping.h"
#include "kit/State.h"
#include "world/Particles.h"
#include "world/Play.h"
#include "world/RunFlow.h"
#include "world/World.h"

namespace yorv {

namespace {

// The screen of the current mode, then the end-of-run screen on top while it counts.
void RunMode(Screens& screens) {
    switch (flow.mode) {
    case GameMode::Menu:
        if (!StartRequestedRun()) screens.Menu();
        break;
    case GameMode::LeavingRun: GotoMenu(screens); break;
    case GameMode::Playing:
        if (run.endofGame > 0) run.paused = 0;
        if (run.paused == 0) Game();
        InGame();
        break;
    case GameMode::StartingRun: GotoGame(); break;
    }
    if (run.endofGame > 0) GameOver();
}

}  // namespace

void NoScreens::Loading() { flow.loader = 0; }

void UpdateGame(Screens& screens) {
    drawList.sprtup = 0;
    ResetDraw();
    if (flow.mode != GameMode::Playing) run.paused = 0;  // only a run in play can be paused
    UpdateWorld();
    if (flow.loader > 0) screens.Loading();
    if (flow.loader == 0) {
        if (flow.mode != GameMode::Menu) flow.menuPos[kMenuIntro] = -64;
        if (flow.overlay == Overlay::None) RunMode(screens);
        screens.Overlays();
    }
    DoParticles();  // above everything else of the update
    Buffer();
}

}  // namespace yorv
