/*
 * Keeps the process-wide pointer to the current host and forwards life-cycle and input calls to
 * the delegate only in the states where they apply. Nothing is forwarded before StartGame, updates
 * stop while suspended, and suspend and resume alternate. An exception thrown by the delegate ends
 * the process through Die.
 */
#include "host/VoGame.h"

#include "runtime/Error.h"
#include "sys/Platform.h"

namespace host {

namespace {
// Set by the most recently constructed VoGame and cleared only by that object's destructor, so
// destroying an older host leaves a newer one registered.
VoGame* theGame = nullptr;
}

VoGame* Game() { return theGame; }

void Die() {
    rt::voPrint("Tavren Runtime Error : Uncaught Tavren Exception");
    sys::ExitProcess(rt::kErrorExitStatus);
}

VoGame::VoGame() { theGame = this; }

VoGame::~VoGame() {
    if (theGame == this) theGame = nullptr;
}

void VoGame::GetDate(int* values, int count) {
    sys::LocalDate now = sys::Now();
    const int fields[7] = {now.year, now.month, now.day, now.hour, now.minute, now.second, 0};
    // Writes at most seven fields and never past count, with milliseconds always 0; a count of 3
    // writes only year, month and day.
    for (int i = 0; i < count && i < 7; ++i) values[i] = fields[i];
}

template <typename Call>
void VoGame::Forward(Call&& call) {
    // Without a delegate every forwarded call does nothing, though the callers have already
    // changed their flags.
    if (!delegate_) return;
    try {
        call(*delegate_);
    } catch (...) {
        Die();
    }
}

void VoGame::StartGame() {
    // started_ only ever goes from false to true, so a second StartGame does nothing.
    if (started_) return;
    started_ = true;
    Forward([](VoGameDelegate& d) { d.StartGame(); });
}

void VoGame::SuspendGame() {
    if (!started_ || suspended_) return;
    suspended_ = true;
    Forward([](VoGameDelegate& d) { d.SuspendGame(); });
}

void VoGame::ResumeGame() {
    if (!started_ || !suspended_) return;
    suspended_ = false;
    Forward([](VoGameDelegate& d) { d.ResumeGame(); });
}

void VoGame::UpdateGame() {
    if (!started_ || suspended_) return;
    Forward([](VoGameDelegate& d) { d.UpdateGame(); });
}

// Rendering still runs while suspended; only UpdateGame stops.
void VoGame::RenderGame() {
    if (!started_) return;
    Forward([](VoGameDelegate& d) { d.RenderGame(); });
}

void VoGame::KeyEvent(int event, int data) {
    if (!started_) return;
    Forward([&](VoGameDelegate& d) { d.KeyEvent(event, data); });
}

void VoGame::MouseEvent(int event, int data, float x, float y) {
    if (!started_) return;
    Forward([&](VoGameDelegate& d) { d.MouseEvent(event, data, x, y); });
}

void VoGame::TouchEvent(int event, int data, float x, float y) {
    if (!started_) return;
    Forward([&](VoGameDelegate& d) { d.TouchEvent(event, data, x, y); });
}

void VoGame::MotionEvent(int event, int data, float x, float y, float z) {
    if (!started_) return;
    Forward([&](VoGameDelegate& d) { d.MotionEvent(event, data, x, y, z); });
}

void VoGame::DiscardGraphics() {
    if (!started_) return;
    Forward([](VoGameDelegate& d) { d.DiscardGraphics(); });
}

}  // namespace host
