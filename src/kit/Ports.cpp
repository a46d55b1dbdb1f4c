/*
 * Keeps the installed ports in one file-local Ports value and serves each part through an accessor
 * that falls back to a do-nothing default while the installed pointer is null. InstallPorts copies
 * the whole struct, so a null member restores that part's default. The pointed-to objects are only
 * referenced, so they must outlive their installation.
 */
#include "kit/Ports.h"

namespace yorv {

namespace {

class NoDrawing final : public DrawSink {
public:
    void LoadImage(int, const rt::String&, int, int, int) override {}
    void FreeImage(int) override {}
    void DrawFrame(const Frame&) override {}
};

class NoSound final : public SoundSink {
public:
    // Reports every load as failed, so the sound helpers keep each slot marked empty and skip its
    // playback.
    bool LoadEffect(int, const rt::String&) override { return false; }
    void PlayEffect(int, int, float, float, float) override {}
    void PlayMusic(const rt::String&, int) override {}
    void PauseMusic() override {}
    void ResumeMusic() override {}
    void StopMusic() override {}
    void SetMusicVolume(float) override {}
};

class NoWindow final : public WindowSink {
public:
    void SetFullscreen(bool) override {}
};

const input::InputDevice idleInput;
NoDrawing noDrawing;
NoSound noSound;
NoWindow noWindow;

Ports installed;

}  // namespace

void InstallPorts(const Ports& ports) { installed = ports; }

const Ports& InstalledPorts() { return installed; }

int Millisecs() { return installed.clock ? installed.clock->Millisecs() : 0; }
const input::InputDevice& Input() { return installed.input ? *installed.input : idleInput; }
DrawSink& Drawing() { return installed.draw ? *installed.draw : noDrawing; }
SoundSink& Speakers() { return installed.sound ? *installed.sound : noSound; }
WindowSink& Window() { return installed.window ? *installed.window : noWindow; }

}  // namespace yorv
