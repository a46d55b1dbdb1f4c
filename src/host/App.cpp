#include "host/App.h"

#include "audio/Audio.h"
#include "audio/drvAudio.h"
#include "io/Files.h"
#include "host/GlfwGame.h"
#include "input/InputDevice.h"
#include "render/Graphics.h"
#include "render/drvGraphics.h"
#include "runtime/Error.h"
#include "runtime/IntMap.h"

namespace app {

namespace {
std::unique_ptr<App> appOwner;
App* _app = nullptr;
std::unique_ptr<GameDelegate> _delegate;
int _updateRate = 0;
int _devWidth = 0;
int _devHeight = 0;
std::vector<DisplayMode> _displayModes;
std::optional<DisplayMode> _desktopMode;

host::VoGlfwGame* GlfwHost() { return dynamic_cast<host::VoGlfwGame*>(host::Game()); }
}  // namespace

App::App() {
    if (_app) rt::voError("App has already been created");
    _app = this;
    _delegate = std::make_unique<GameDelegate>();
    if (host::VoGame* game = host::Game()) game->SetDelegate(_delegate.get());
}

void App::OnClose() { EndApp(); }
void App::OnBack() { EndApp(); }

void SetApp(std::unique_ptr<App> app) { appOwner = std::move(app); }
App* GetApp() { return _app; }
void EndApp() { rt::voError(rt::String()); }

GameDelegate::GameDelegate() = default;
GameDelegate::~GameDelegate() = default;

void GameDelegate::StartGame() {
    host::VoDisplayMode size = host::Game()->WindowSize();
    graphics = std::make_unique<graphics::drvGraphics>(size.width, size.height);
    graphics::SetGraphicsDevice(graphics.get());
    graphics::SetFont(nullptr, 32);
    audio = std::make_unique<audio::drvAudio>();
    audio::SetAudioDevice(audio.get());
    input = std::make_unique<input::InputDevice>(GlfwHost());
    input::SetInputDevice(input.get());
    ValidateDeviceWindow(false);
    EnumDisplayModes();
    _app->OnCreate();
}

void GameDelegate::SuspendGame() {
    audio->Suspend();
    _app->OnSuspend();
}

void GameDelegate::ResumeGame() {
    audio->Resume();
    _app->OnResume();
}

void GameDelegate::UpdateGame() {
    ValidateDeviceWindow(true);
    input->BeginUpdate();
    _app->OnUpdate();
    input->EndUpdate();
}

void GameDelegate::RenderGame() {
    ValidateDeviceWindow(true);
    host::VoDisplayMode size = host::Game()->WindowSize();
    int mode = graphics->BeginRender(size.width, size.height);
    if (mode != 0) graphics::BeginRender(_devWidth, _devHeight);
    if (mode != 2) _app->OnRender();
    if (mode != 0) graphics::EndRender();
    graphics->EndRender();
}

void GameDelegate::KeyEvent(int event, int data) {
    input->KeyEvent(event, data);
    if (event != input::event::KeyDown) return;
    if (data == input::kCloseKey) _app->OnClose();
    if (data == input::kBackKey) _app->OnBack();
}

void GameDelegate::MouseEvent(int event, int data, float x, float y) { input->MouseEvent(event, data, x, y); }
void GameDelegate::TouchEvent(int event, int data, float x, float y) { input->TouchEvent(event, data, x, y); }
void GameDelegate::MotionEvent(int event, int data, float x, float y, float z) {
    input->MotionEvent(event, data, x, y, z);
}
void GameDelegate::DiscardGraphics() { graphics->DiscardGraphics(); }

void SetUpdateRate(int rate) {
    _updateRate = rate;
    host::Game()->SetUpdateRate(rate);
}
int UpdateRate() { return _updateRate; }
// Without a host (tools and tests) the clock stands at 0.
int Millisecs() { return host::Game() ? host::Game()->Millisecs() : 0; }
int DeviceWidth() { return _devWidth; }
int DeviceHeight() { return _devHeight; }

rt::Array<int> GetDate() {
    rt::Array<int> date(7);
    GetDate(date);
    return date;
}

void GetDate(rt::Array<int>& date) { host::VoGame::GetDate(date.begin(), date.Length()); }

rt::String LoadState() { return io::LoadState(); }
int SaveState(const rt::String& text) { return io::SaveState(text); }

void SetDeviceWindow(int width, int height, int flags) {
    host::Game()->SetDeviceWindow(width, height, flags);
    ValidateDeviceWindow(false);
}

void ValidateDeviceWindow(bool) {
    int width = host::Game()->GetDeviceWidth();
    int height = host::Game()->GetDeviceHeight();
    if (width != _devWidth || height != _devHeight) {
        _devWidth = width;
        _devHeight = height;
        if (_app) _app->OnResize();
    }
}

void EnumDisplayModes() {
    rt::IntMap<bool> seen;
    _displayModes.clear();
    for (const host::VoDisplayMode& mode : host::Game()->GetDisplayModes())
        if (seen.Set(mode.width * 65536 + mode.height, true)) _displayModes.emplace_back(mode.width, mode.height);
    if (std::optional<host::VoDisplayMode> desktop = host::Game()->GetDesktopMode())
        _desktopMode = DisplayMode(desktop->width, desktop->height);
    else
        _desktopMode = DisplayMode(_devWidth, _devHeight);
}

const std::vector<DisplayMode>& DisplayModes() { return _displayModes; }
std::optional<DisplayMode> DesktopMode() { return _desktopMode; }
void OpenUrl(const rt::String& url) { host::Game()->OpenUrl(url); }

}  // namespace app
