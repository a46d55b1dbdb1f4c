// The application object: the one object the host knows of the game. It installs the game's
// ports over the host's parts, and contributes the shell's screens to each update.
#pragma once

#include "host/App.h"
#include "shell/HostPorts.h"
#include "world/Update.h"

namespace yorv {

class MyGame final : public app::App, public Screens {
public:
    int OnCreate() override;
    int OnResume() override;
    int OnUpdate() override;
    int OnRender() override;

    void Loading() override;
    void Menu() override;
    void RunRecorded() override;
    void Overlays() override;

private:
    HostClock clock_;
    RendererSink renderer_;
    AudioSink audio_;
    HostWindow window_;
};

}  // namespace yorv
