// The font sheets: the game's text font with its control-prompt pictures, and the small default
// font strip.
#pragma once

#include "Sheet.h"
#include "TrueType.h"

namespace assetgen {

// Advance in units at size 1 of character codes 33 .. 126, the widths the game lays text out by.
int Advance(int code);

// 128 frames of 64 x 64: glyphs of codes 33 .. 126 in frames 1 .. 94, joystick prompts in
// 96 .. 111 and keyboard prompts in 112 .. 127.
Sheet MakeTextFont(const TrueType& sans);
// 96 frames of codes 32 .. 127 in one strip, each frame with a one-pixel empty border left and
// right.
Sheet MakeDefaultFont(const TrueType& mono);

// Draws the control-prompt pictures into the font sheet.
void DrawPrompts(Sheet& font, const TrueType& sans);

}  // namespace assetgen
