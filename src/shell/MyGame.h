// The application object: the one object the host knows of the game. It installs the game's
// ports over the host's parts, and contributes the shell's screens to each update.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/App.h"
#include "replay/Recorder.h"
#include "shell/HostPorts.h"
#include "shell/Watching.h"
#include "world/Update.h"

namespace yorv {

// The exit status when a run given to watch cannot be played.
inline constexpr int kUnreadableReplay = 2;

class MyGame final : public app::App, public Screens {
public:
    // recordFile: where finished runs are written too ("" for nowhere); toWatch: a recorded run to
    // watch instead of playing, after which the program ends.
    explicit MyGame(std::string recordFile = {}, std::optional<replay::Recording> toWatch = {});
    ~MyGame() override;

    int OnCreate() override;
    int OnResume() override;
    int OnUpdate() override;
    int OnRender() override;

    void Loading() override;
    void Menu() override;
    void RunRecorded() override;
    void Overlays() override;

    // Watches a recorded run from the menu; false, with a line on stderr, when it cannot be played.
    bool Watch(const std::string& file);

private:
    void RunFinished(const replay::Recording& run);
    void UpdateWatching();

    std::string recordFile_;
    std::optional<replay::Recording> toWatch_;
    int runsRecorded_ = 0;
    bool replayOnly_ = false;  // started to watch one run: the program ends with it
    std::unique_ptr<replay::Recorder> recorder_;
    std::unique_ptr<Watching> watching_;
    HostClock clock_;
    RendererSink renderer_;
    AudioSink audio_;
    HostWindow window_;
};

}  // namespace yorv
