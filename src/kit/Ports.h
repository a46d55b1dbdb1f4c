// What the game is given by the program around it: a clock, the input device, and sinks for its
// pictures, sounds and window requests. The shell installs the real ones at start-up. Until then,
// and in headless runs, the clock stands at 0, nothing is held, and drawing, sound and window
// requests go nowhere, so the game's logic runs without a window, OpenGL or OpenAL.
#pragma once

#include <span>

#include "input/InputDevice.h"
#include "runtime/String.h"

namespace yorv {

struct DrawRecord;

// One rendered frame as the draw sink receives it.
struct Frame {
    int width = 0, height = 0;  // window size in device pixels
    float scale = 0;            // device pixels per virtual-screen unit
    float overscan = 0;         // the overscan setting: the virtual screen shrinks and centres
    float clearRed = 0, clearGreen = 0, clearBlue = 0, clearAlpha = 1;
    std::span<const DrawRecord> records;  // replayed in order
};

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since the program started.
    virtual int Millisecs() = 0;
};

class DrawSink {
public:
    virtual ~DrawSink() = default;
    // Fills an image slot with a sheet of frames; a missing or broken file leaves the slot empty.
    virtual void LoadImage(int slot, const rt::String& path, int frameWidth, int frameHeight, int frames) = 0;
    // Empties an image slot; its picture is released once no other slot shows it.
    virtual void FreeImage(int slot) = 0;
    // Clears the window and draws the frame's records.
    virtual void DrawFrame(const Frame& frame) = 0;
};

class SoundSink {
public:
    virtual ~SoundSink() = default;
    // Fills an effect slot; false, and the slot empty, when the file is missing or does not decode.
    virtual bool LoadEffect(int slot, const rt::String& path) = 0;
    // Stops what channel 0-31 plays, then plays the slot's effect on it with these settings.
    virtual void PlayEffect(int slot, int channel, float rate, float volume, float pan) = 0;
    // Restarts the music with the file; loop 1 repeats it.
    virtual void PlayMusic(const rt::String& path, int loop) = 0;
    virtual void PauseMusic() = 0;
    virtual void ResumeMusic() = 0;
    virtual void StopMusic() = 0;
    virtual void SetMusicVolume(float volume) = 0;
};

class WindowSink {
public:
    virtual ~WindowSink() = default;
    // Full screen at the desktop size, or back to a 640 x 480 window.
    virtual void SetFullscreen(bool on) = 0;
};

// The parts to install; a null member keeps (or restores) the standing default.
struct Ports {
    Clock* clock = nullptr;
    const input::InputDevice* input = nullptr;
    DrawSink* draw = nullptr;
    SoundSink* sound = nullptr;
    WindowSink* window = nullptr;
};
void InstallPorts(const Ports& ports);
// The parts installed now (a replay puts its own clock and input in and the others back after).
const Ports& InstalledPorts();

int Millisecs();
const input::InputDevice& Input();
DrawSink& Drawing();
SoundSink& Speakers();
WindowSink& Window();

}  // namespace yorv
