/*
 * Bridges the game's calls for time, window size, update rate and display mode to whichever host
 * is running; with no host, setters do nothing, Millisecs and the device sizes give 0, and
 * DesktopMode gives no value. Close and back default to EndApp.
 */
#include "host/App.h"

#include "host/Host.h"
#include "runtime/Error.h"

namespace app {

void App::OnClose() { EndApp(); }
void App::OnBack() { EndApp(); }

void EndApp() { rt::voError(rt::String()); }

void SetUpdateRate(int rate) {
    if (host::Host* host = host::Running()) host->SetUpdateRate(rate);
}

int Millisecs() { return host::Running() ? host::Running()->Millisecs() : 0; }
int DeviceWidth() { return host::Running() ? host::Running()->DeviceSize().width : 0; }
int DeviceHeight() { return host::Running() ? host::Running()->DeviceSize().height : 0; }

void SetDeviceWindow(int width, int height, int flags) {
    if (host::Host* host = host::Running()) host->SetDeviceWindow(width, height, flags);
}

std::optional<DisplayMode> DesktopMode() {
    std::optional<host::Size> mode = host::Running() ? host::Running()->DesktopMode() : std::nullopt;
    if (!mode) return std::nullopt;
    return DisplayMode(mode->width, mode->height);
}

}  // namespace app
