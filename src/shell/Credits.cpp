#include "shell/Credits.h"

#include <algorithm>
#include <cmath>

#include "kit/Controls.h"
#include "kit/Draw.h"
#include "kit/Ports.h"
#include "kit/ScreenArt.h"
#include "kit/Sound.h"
#include "kit/State.h"

namespace yorv {

namespace {

constexpr float kD2R = 0.017453292f;
constexpr int kFields = 5;
constexpr int kLockClose = 38;  // kdis element
constexpr int kButton3 = 12;    // control slot
constexpr int kSideLines = 17;

// The maker's name as the corner caption shows it, and the development tool's web site (none).
const char* const kMakerHandle = "Orvanel developers";
const char* const kToolSite = "";

bool HeldAnywhere(int slot) { return PlayKey(slot, kDeviceAll) != 0; }

// Each entry is on show for 360 timer steps; holding a direction runs the roll five times as fast.
void AdvanceRoll() {
    credits.tickA += 1;
    if (HeldAnywhere(kCtlUp) || HeldAnywhere(kCtlLeft) || HeldAnywhere(kCtlRight) || HeldAnywhere(kCtlDown))
        credits.tickA += 4;
    if (credits.tickA > 270) {
        credits.tickA -= 360;
        credits.tickB += kFields;
    }
    // The last entry only pads the roll: it is never shown in the middle.
    if (credits.tickB >= credits.creds - kFields) credits.tickB = 0;
}

// Any button, back or the pointer closes the screen once everything held when it opened is released.
void CloseOnPress() {
    bool held = HeldAnywhere(kCtlButton1) || HeldAnywhere(kCtlButton2) || HeldAnywhere(kButton3) ||
                HeldAnywhere(kCtlBack) || controls.mdAll != 0;
    if (!held) {
        controls.kdis[kLockClose] = 0;
        return;
    }
    if (controls.kdis[kLockClose] != 0) return;
    LockKeys();
    flow.overlay = Overlay::None;
    PlaySFX(kSoundSelect);
}

void Caption(float x, float y, const rt::String& text) { Text(x, y, text, 1, 1, 0, 0); }

void CornerCaptions(float w, float h) {
    ResetDraw();
    SetSize(0.5f);
    Caption(96, 24, "A Game by");
    Caption(96, 52, kMakerHandle);
    Caption(96, 80, "for");
    SetSize(1);
    DrawImg(kIconSheet, 96, 128, kIconMakerLogo);
    SetSize(0.5f);
    Caption(w - 96, h - 128, "Created using");
    SetSize(1);
    DrawImg(kIconSheet, w - 96, h - 80, kIconToolLogo);
    SetSize(0.5f);
    Caption(w - 96, h - 32, kToolSite);
}

// A zoom factor that grows from 0 to 1 within a few timer steps as sin(T) rises past -k/10.
float Zoom(float k) {
    return std::clamp(std::sin(static_cast<float>(credits.tickA) * kD2R) * 10 + k, 0.0f, 1.0f);
}

void Rings(float cx, float cy) {
    float ms = static_cast<float>(Millisecs());
    SetSize(Zoom(9) * 1.9f);
    SetCol(255, 255, 255, 0.1f);
    DrawImg(kCircleSheet, cx, cy, 3);
    SetSize(Zoom(8.5f) * 1.7f);
    SetCol(255, 255, 0, 0.4f);
    SetRot(ms / 22);
    DrawImg(kCircleSheet, cx, cy, 1);
    float a = Zoom(8);
    SetSize(std::sin(ms / 27.5f * kD2R) * 1.5f * a, 1.5f * a);
    SetCol(255, 128, 0, 0.4f);
    SetRot(ms / 11.5f);
    DrawImg(kCircleSheet, cx, cy, 0);
    SetSize(Zoom(7.5f) * 1.3f);
    SetCol(0, 128, 255, 0.4f);
    SetRot(ms / -15);
    DrawImg(kCircleSheet, cx, cy, 2);
}

void EntryOnShow(float cx, float cy) {
    ResetDraw();
    float z = Zoom(6);
    SetSize(0.75f * z);
    int e = credits.tickB;
    for (int field = 0; field < kFields; ++field)
        Caption(cx, cy + 32.0f * static_cast<float>(field - 2) * z, credits.cred[e + field]);
}

// The heading of the entry on show and of the sixteen after it, fading out downwards.
void SideList(float h) {
    ResetDraw();
    SetSize(0.25f);
    if (credits.creds == 0) return;
    for (int line = 0; line < kSideLines; ++line) {
        int n = kSideLines - 1 - line;
        Alpha(std::clamp(static_cast<float>(n) * 0.05f, 0.0f, 1.0f));
        const rt::String& heading = credits.cred[(credits.tickB + kFields * line) % credits.creds];
        Text(8, h - 192 + 12.0f * static_cast<float>(line), heading, 0, 1, 0, 0);
    }
}

void Counters(float w) {
    ResetDraw();
    SetSize(0.5f);
    Text(w - 4, 4, "Plays : " + rt::String(player.settings[kSetPlays]), 2, 0, 0, 0);
    Text(w - 4, 26, rt::String(view.realW) + ":" + rt::String(view.realH), 2, 0, 0, 0);
}

}  // namespace

void AddCredit(const rt::String& f0, const rt::String& f1, const rt::String& f2, const rt::String& f3,
               const rt::String& f4) {
    if (credits.creds + kFields > static_cast<int>(credits.cred.size())) return;
    for (const rt::String* field : {&f0, &f1, &f2, &f3, &f4}) credits.cred[credits.creds++] = *field;
}

void DefaultCredits() {
    AddCredit("A game by", "", "The Orvanel developers", "", "");
    AddCredit("Developed", "using", "C++20 and CMake", "", "\\o/yeay\\o/");
    AddCredit("Many thanks to", "", "the Xiph.Org Foundation", "for the wonderful", "libvorbis");
    AddCredit("Graphics", "", "Mostly by", "The Orvanel developers", "");
    AddCredit("Font", "", "DejaVu Sans", "by", "the DejaVu fonts team");
    AddCredit("Audio", "Sound Effects", "created with", "orvanel_assetgen", "");
    AddCredit("Sound Effects", "tweaked with", "its own synthesiser", "", "");
    AddCredit("Music", "Created with", "orvanel_assetgen", "", "on Debian");
    AddCredit("Built on", "", "GLFW", "OpenAL Soft", "stb");
    AddCredit("Orvanel", "", "Join the Campaign", "", "");
    AddCredit("Special Hello", "to", "you", "", "Thanks for Playing!");
    AddCredit("Hello to", "everyone at", "Debian", "", "Thanks for sticking around!");
    AddCredit("Thanks to", "Sean Barrett", "and the stb contributors", "for help with", "image loading");
}

int Credits() {
    float w = static_cast<float>(view.jscrw), h = static_cast<float>(view.jscrh);
    float cx = static_cast<float>(view.jscrw / 2), cy = static_cast<float>(view.jscrh / 2);
    AdvanceRoll();
    DrawDriftingBackdrop();
    CloseOnPress();
    CornerCaptions(w, h);
    ResetDraw();
    Rings(cx, cy);
    EntryOnShow(cx, cy);
    SideList(h);
    Counters(w);
    return 0;
}

}  // namespace yorv
