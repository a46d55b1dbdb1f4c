// The main menu: the main page ("Start Game", name, "Options", "Credits", "Quit") and the
// difficulty page sliding into each other over an animated backdrop, and the text and image
// buttons the screens share.
#pragma once

#include <array>
#include <span>

#include "runtime/String.h"

namespace yorv {

// Draws label (with "> " in front when highlighted) left-aligned and vertically centred at (x, y);
// returns 1 when a down pointer lies on the text's box, height - 8 units high.
int TBut(float x, float y, const rt::String& label, int highlighted, int height);
// Draws one frame of an image slot; returns 1 when a down pointer lies on its frame-sized box.
int Button(int slot, float x, float y, int frame);

// One update of a vertical list with a back icon; returns the 1-based entry chosen, or -1.
int Menu_Basic(std::span<const rt::String> items);
// One update of the main page list.
void Menu_A_Plus();
// One update of the main menu screen (the menu mode).
void MainMenu();

// The difficulty page offers to watch the player's best run of the difficulty shown. Written by
// the application object (which runs are kept) and the menu (the run asked for).
struct WatchOffer {
    std::array<bool, 4> kept{};  // by difficulty 1-3: a best run is kept
    int requested = 0;           // the difficulty whose best run the player asked to watch, or 0
};
inline WatchOffer watchOffer;

}  // namespace yorv
