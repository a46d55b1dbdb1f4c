/*
 * Connects the game to the host. OnCreate installs the ports, sets up the score exchange, the flow
 * state and the credits, and starts loading at stage 1. Each OnUpdate then either advances a
 * watched run or runs one game update inside the recorder's BeginUpdate and EndUpdate, and
 * OnRender draws whichever of the two is active. Each finished run is kept or uploaded, and is
 * also written to the record file when one is given.
 */
#include "shell/MyGame.h"

#include <cstdio>
#include <utility>

#include "input/InputDevice.h"
#include "io/Files.h"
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
#include "world/OptionsScreen.h"
#include "replay/Library.h"
#include "replay/ReplayFile.h"
#include "replay/Upload.h"
#include "sys/Platform.h"
#include "world/World.h"

namespace yorv {


MyGame::MyGame(std::string recordFile, std::optional<replay::Recording> toWatch)
    : recordFile_(std::move(recordFile)), toWatch_(std::move(toWatch)) {}

MyGame::~MyGame() = default;

int MyGame::OnCreate() {
    clock_.Latch();
    InstallPorts({&clock_, input::Device(), &renderer_, &audio_, &window_});
    // Without an input device there is nothing to record, so recorder_ stays null and every
    // recorder step below is skipped.
    if (input::Device()) recorder_ = std::make_unique<replay::Recorder>(*input::Device());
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
    // Pending uploads are resumed only in a normal game, not when the program was started to watch
    // a run.
    if (!toWatch_) replay::ResumeUploads();
    // Marks which of difficulties 1 to 3 have a best run on file, so that the difficulty page can
    // offer to watch it.
    for (int difficulty = 1; difficulty <= 3; ++difficulty)
        watchOffer.kept[difficulty] = replay::BestRun(difficulty).has_value();
    return 0;
}

int MyGame::OnResume() {
    Exchange().canSend = 1;
    return 0;
}

int MyGame::OnUpdate() {
    clock_.Latch();
    // A run given on the command line starts only once loading has ended (loader 0). After a run
    // starts, either here or from the menu, watching_ keeps this branch until the run is over.
    if (watching_ || (toWatch_ && flow.loader == 0)) {
        UpdateWatching();
    } else {
        if (recorder_) recorder_->BeginUpdate(clock_.Millisecs());
        UpdateGame(*this);
        // std::exchange clears the request as it reads it, so the request is acted on in one
        // update only; a difficulty with no best run is ignored.
        if (int difficulty = std::exchange(watchOffer.requested, 0)) {
            std::optional<std::filesystem::path> best = replay::BestRun(difficulty);
            if (best) Watch(best->string());
        }
    }
    if (recorder_) {
        recorder_->EndUpdate();
        if (std::optional<replay::Recording> run = recorder_->TakeFinished()) RunFinished(*run);
    }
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
    if (watching_) {
        watching_->Render(app::DeviceWidth(), app::DeviceHeight());
        return 0;
    }
    if (recorder_) recorder_->OnRender(app::DeviceWidth(), app::DeviceHeight());
    RenderWorld(app::DeviceWidth(), app::DeviceHeight(), run.paused == 1);
    return 0;
}

bool MyGame::Watch(const std::string& file) {
    std::string error;
    std::optional<replay::Recording> run = ReadReplay(file, error);
    if (run) watching_ = Watching::Start(std::move(*run), error);
    if (!watching_) std::fprintf(stderr, "orvanel: %s: %s\n", file.c_str(), error.c_str());
    return watching_ != nullptr;
}

void MyGame::UpdateWatching() {
    // This is the first update of a command-line run: toWatch_ is moved into the player and then
    // cleared, so this step happens only once.
    if (!watching_) {
        // Started to watch a run: the program is over when the run is.
        std::string error;
        watching_ = Watching::Start(std::move(*toWatch_), error);
        toWatch_.reset();
        replayOnly_ = true;
        if (!watching_) {
            std::fprintf(stderr, "orvanel: the run cannot be played: %s\n", error.c_str());
            sys::ExitProcess(kUnreadableReplay);
        }
    }
    if (watching_->Update()) return;
    watching_.reset();
    // A run watched from the menu returns to the game, while a run from the command line ends the
    // program.
    if (replayOnly_) app::EndApp();
}

void MyGame::RunFinished(const replay::Recording& run) {
    std::vector<std::uint8_t> bytes = replay::Encode(run);
    int difficulty = run.header.difficulty;
    // A run is uploaded only by a player who takes part in the online tables, as scores are.
    bool best = TakesPartOnline() ? replay::RunFinished(bytes, difficulty, run.header.score)
                                  : replay::Keep(bytes, difficulty, run.header.score);
    if (best) watchOffer.kept[difficulty] = true;
    if (recordFile_.empty()) return;
    ++runsRecorded_;
    // The first run goes to recordFile_ itself and later runs get a count: with "run.rec", the
    // second run is written to "run.rec.2".
    std::string file = runsRecorded_ == 1 ? recordFile_ : recordFile_ + "." + std::to_string(runsRecorded_);
    sys::FileWrite written =
        sys::ReplaceFileAtomically(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (written.status != 0) std::fprintf(stderr, "orvanel: cannot write the run to %s: %s\n", file.c_str(), written.problem.c_str());
}

void MyGame::Loading() { LoadScreen(); }

void MyGame::Menu() { MainMenu(); }

void MyGame::RunRecorded() {
    // Scores are sent on plays 1, 6, 11 and so on (kSetPlays % 5 == 1), or whenever lastRank is 0;
    // the record is saved after every run.
    if (player.settings[kSetPlays] % 5 == 1 || flow.lastRank == 0) Exchange().SendScores(0);
    Save();
}

void MyGame::Overlays() {
    if (flow.overlay == Overlay::Options && Options()) Save();
    if (flow.overlay == Overlay::Credits) Credits();
    if (flow.overlay == Overlay::NameEntry) EnterName();
}

}  // namespace yorv
