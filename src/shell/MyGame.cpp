#include "shell/MyGame.h"

#include "save/SaveRecord.h"
#include "save/Scrambler.h"
#include "kit/Controls.h"
#include "shell/Credits.h"
#include "kit/Draw.h"
#include "shell/MainMenu.h"
#include "shell/NameEntry.h"
#include "shell/OptionsScreen.h"
#include "kit/State.h"
#include "world/Play.h"
#include "world/RunFlow.h"
#include "world/World.h"
#include "net/AsyncEvent.h"

namespace app {

void voMain() { SetApp(std::make_unique<yorv::MyGame>()); }

}  // namespace app

namespace yorv {

namespace {

// The screens of the current mode, then the end-of-run screen on top while it counts.
void RunMode() {
    switch (YORV_GameMode) {
    case 0:
        if (!StartRequestedRun()) MainMenu();
        break;
    case 1: GotoMenu(); break;
    case 10:
        if (YORV_EndofGame > 0) YORV_Paused = 0;
        if (YORV_Paused == 0) Game();
        InGame();
        break;
    case 11: GotoGame(); break;
    default: break;
    }
    if (YORV_EndofGame > 0) GameOver();
}

// The overlay screen open over the menu or the paused run, if any.
void RunOverlay() {
    if (YORV_OptCred == 1) Options();
    if (YORV_OptCred == 2) Credits();
    if (YORV_OptCred == 3) EnterName();
}

}  // namespace

int MyGame::OnCreate() {
    SetGameNumber(514);
    SetKeyword(kScoreKeyword);
    YORV_AllowName = 1;
    YORV_AllowMouseControl = 1;
    YORV_MixControls = 1;
    HasQuit = 1;
    app::SetUpdateRate(60);
    SetCLSCol(0, 0, 0, 1);
    ResetDraw();
    YORV_Loader = 1;
    YORV_GameMode = 0;
    Load();
    LockKeys();
    YORV_OptCred = 0;
    YORV_MenuPos[0] = 1;
    YORV_MenuPos[2] = 1;
    YORV_MenuPos[5] = jscrw - 32;
    ResetWorld();
    YORV_EndofGame = 0;
    YORV_EndReason = 0;
    DefaultCredits();
    AddCredit("Logo Font", "", "DejaVu Serif", "by", "the DejaVu fonts team");
    AddCredit("", "", "", "", "");
    Joy_Disable.fill(0);
    SendScores(0);
    YORV_ForceSend = 0;
    return 0;
}

int MyGame::OnResume() {
    YORV_CanSend = 1;
    return 0;
}

int MyGame::OnUpdate() {
    Sprtup = 0;
    ResetDraw();
    UpdateWorld();
    if (YORV_Loader > 0) LoadScreen();
    if (YORV_Loader == 0) {
        if (YORV_GameMode != 0) YORV_MenuPos[10] = -64;
        if (YORV_OptCred == 0) RunMode();
        RunOverlay();
    }
    Buffer();
    if (YORV_ForceSend == 1) {
        YORV_CanSend = 1;
        SendScores(0);
        YORV_ForceSend = 0;
    }
    // Last: finished network operations and HTTP completions are delivered here, inside the
    // update (the poll returns at once when a source is being serviced already).
    asyncevent::UpdateAsyncEvents();
    return 0;
}

int MyGame::OnRender() {
    RenderWorld();
    return 0;
}

}  // namespace yorv
