/*
 * Installs MyGame as the app and answers the shell's callbacks: OnCreate sets the game's starting
 * values and an update rate of 60, and OnUpdate advances the world and runs LoadScreen while
 * YORV_Loader is above 0.
 */
#include "game/shell/MyGame.h"

#include "game/shell/Shell.h"

namespace app {

void voMain() { SetApp(std::make_unique<yorv::MyGame>()); }

}  // namespace app

namespace yorv {

int MyGame::OnCreate() {
    YORV_GameNum = 514;
    YORV_AllowName = 1;
    YORV_AllowMouseControl = 1;
    YORV_MixControls = 1;
    HasQuit = 1;
    app::SetUpdateRate(60);
    YORV_Loader = 1;
    YORV_GameMode = 0;
    SetDefaults();
    YORV_OptCred = 0;
    YORV_MenuPos[0] = 1;
    YORV_MenuPos[2] = 1;
    YORV_EndofGame = 0;
    YORV_EndReason = 0;
    Joy_Disable.fill(0);
    YORV_ForceSend = 0;
    return 0;
}

int MyGame::OnResume() {
    YORV_CanSend = 1;
    return 0;
}

int MyGame::OnUpdate() {
    UpdateWorld();
    if (YORV_Loader > 0) LoadScreen();
    if (YORV_Loader == 0) {
        if (YORV_GameMode != 0) YORV_MenuPos[10] = -64;
    }
    return 0;
}

int MyGame::OnRender() { return 0; }

}  // namespace yorv
