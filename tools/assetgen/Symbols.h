// Simple pictograms (arrows, play, pause, speaker, gear ...) and round badges, shared by the icon,
// option and button sheets.
#pragma once

#include "Canvas.h"

namespace assetgen {

enum class Symbol {
    ArrowLeft, ArrowRight, ArrowUp, ArrowDown, Plus, Minus, Cross, Check, Play, Pause, Home,
    Star, Speaker, Note, Fullscreen, Gauge, Menu, Heart, Trophy
};

// Draws the symbol filling about a square of side `size` centred on `c`.
void DrawSymbol(Canvas& canvas, Symbol s, Vec c, float size, Col col);
// The symbol with a soft dark shadow beneath it, for white symbols on any background.
void DrawSymbolShadowed(Canvas& canvas, Symbol s, Vec c, float size, Col col);
// A round glossy badge of radius r with a dark rim and a vertical gradient from `top` to `bottom`.
void DrawBadge(Canvas& canvas, Vec c, float r, Col top, Col bottom);
// A cog wheel: `teeth` teeth between radii inner and outer, with a hole of radius `hole`.
void DrawGear(Canvas& canvas, Vec c, float outer, float inner, float hole, int teeth, Col col);

}  // namespace assetgen
