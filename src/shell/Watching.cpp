/*
 * Plays a decoded recording back in the window while the player's state is set aside. The
 * constructor copies the ports, player, online tables, flow, controls and view, and the destructor
 * writes them back. Watching must be created through Start, which also removes the window port
 * before Begin.
 */
#include "shell/Watching.h"

#include <cstdio>

#include "input/InputDevice.h"
#include "replay/ReplayFile.h"
#include "sys/Platform.h"
#include "world/World.h"

namespace yorv {

namespace {
constexpr int kTab = 9, kEscape = 27;
constexpr int kFastUpdates = 4;
}  // namespace

std::optional<replay::Recording> ReadReplay(const std::string& file, std::string& error) {
    // The replay format's byte limit stops oversized files from being loaded.
    sys::FileRead read = sys::ReadRegularFile(file, replay::Limits().fileBytes);
    if (read.result != sys::FileRead::Result::Read) {
        error = read.result == sys::FileRead::Result::Missing ? "no such file" : read.problem;
        return std::nullopt;
    }
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(read.bytes.data()), read.bytes.size());
    replay::Decoded decoded = replay::Decode(bytes);
    error = decoded.error;
    return std::move(decoded.recording);
}

Watching::Watching(replay::Recording run)
    : playback_(std::move(run)),
      ports_(InstalledPorts()),
      player_(std::make_unique<Player>(player)),
      online_(std::make_unique<OnlineTables>(online)),
      flow_(flow),
      controls_(controls),
      view_(view) {}

std::unique_ptr<Watching> Watching::Start(replay::Recording run, std::string& error) {
    // Created before the ports change, so its saved copy holds the originals; on a failed Begin,
    // dropping the pointer runs the destructor, which puts them back.
    std::unique_ptr<Watching> watching(new Watching(std::move(run)));
    // A recorded full-screen switch must not switch the watcher's window.
    Ports ports = InstalledPorts();
    ports.window = nullptr;
    InstallPorts(ports);
    if (!watching->playback_.Begin()) {
        error = watching->playback_.Error();
        return nullptr;
    }
    return watching;
}

Watching::~Watching() {
    InstallPorts(ports_);
    player = *player_;
    online = *online_;
    flow = flow_;
    controls = controls_;
    LockKeys();  // the key that ended watching does nothing in the menu
    view = view_;
}

bool Watching::Update() {
    const input::InputDevice* keys = input::Device();
    if (keys && keys->KeyHit(kEscape)) return false;
    // After the run ends, holdUpdates_ counts down: starting at 120, 119 more updates return true
    // before false ends watching.
    if (playback_.Done()) return --holdUpdates_ > 0;
    int steps = keys && keys->KeyDown(kTab) ? kFastUpdates : 1;
    // Holding Tab runs up to four steps, stopping early when the run ends mid-batch.
    for (int i = 0; i < steps && !playback_.Done(); ++i) {
        if (!playback_.Step(screens_)) {
            std::fprintf(stderr, "orvanel: %s\n", playback_.Error().c_str());
            return false;
        }
    }
    return true;
}

void Watching::Render(int width, int height) const { DrawPublished(width, height, run.paused == 1); }

}  // namespace yorv
