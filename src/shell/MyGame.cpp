#include "shell/MyGame.h"

#include "input/InputDevice.h"
#include "kit/Controls.h"
#include "kit/Draw.h"
#include "kit/State.h"
#include "net/AsyncEvent.h"
#include "save/SaveRecord.h"
#include "save/ScoreExchange.h"
#include "save/Scrambler.h"
#include "shell/Credits.h"
#include "shell/LoadScreen.h"
#include "shell/MainMenu.h"
#include "shell/NameEntry.h"
#include "shell/Options.h"
#include "shell/OptionsScreen.h"
#include "world/World.h"

namespace yorv {

int MyGame::OnCreate() {
    InstallPorts({&clock_, input::Device(), &renderer_, &audio_, &window_});
    Exchange().server = ScoreServer();
    SetGameNumber(514);
    SetKeyword(kScoreKeyword);
    flow.allowName = 1;
    flow.allowMouseControl = 1;
    flow.mixControls = 1;
    flow.hasQuit = 1;
    app::SetUpdateRate(60);
    SetCLSCol(0, 0, 0, 1);
    ResetDraw();
    flow.loader = 1;
    flow.mode = GameMode::Menu;
    Load();
    LockKeys();
    flow.overlay = Overlay::None;
    flow.menuPos[kMenuPage] = 1;
    flow.menuPos[kMenuListHighlight] = 1;
    flow.menuPos[kMenuSlide] = view.jscrw - 32;
    ResetWorld();
    run.endofGame = 0;
    run.endReason = 0;
    DefaultCredits();
    AddCredit("Logo Font", "", "DejaVu Serif", "by", "the DejaVu fonts team");
    AddCredit("", "", "", "", "");
    controls.joyDisable.fill(0);
    Exchange().SendScores(0);
    Exchange().forceSend = 0;
    return 0;
}

int MyGame::OnResume() {
    Exchange().canSend = 1;
    return 0;
}

int MyGame::OnUpdate() {
    UpdateGame(*this);
    ScoreExchange& exchange = Exchange();
    if (exchange.forceSend == 1) {
        exchange.canSend = 1;
        exchange.SendScores(0);
        exchange.forceSend = 0;
    }
    // Last: finished network operations and HTTP completions are delivered here, inside the
    // update (the poll returns at once when a source is being serviced already).
    asyncevent::UpdateAsyncEvents();
    return 0;
}

int MyGame::OnRender() {
    RenderWorld(app::DeviceWidth(), app::DeviceHeight(), run.paused == 1);
    return 0;
}

void MyGame::Loading() { LoadScreen(); }

void MyGame::Menu() { MainMenu(); }

void MyGame::RunRecorded() {
    if (player.settings[kSetPlays] % 5 == 1 || flow.lastRank == 0) Exchange().SendScores(0);
    Save();
}

void MyGame::Overlays() {
    if (flow.overlay == Overlay::Options) Options();
    if (flow.overlay == Overlay::Credits) Credits();
    if (flow.overlay == Overlay::NameEntry) EnterName();
}

}  // namespace yorv
