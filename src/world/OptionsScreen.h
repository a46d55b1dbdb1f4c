// The options screen: a scrolling list of eight rows (back, full screen, the two volumes, stick
// inversion, screenshot mode and the frame-rate line) over a colour-cycling backdrop. It belongs
// to the world because the pause menu opens it during a run, which a replay plays again.
#pragma once

#include "runtime/String.h"

namespace yorv {

// How a 0-1 setting is shown.
enum OptionStyle { kStyleOnOff = 0, kStyleInvert = 2 };

// One update of the screen (the options overlay). True when it closed in this update: the
// caller then saves the settings.
bool Options();
// One row at vertical position y: draws it, handles its pointer and left/right input and returns
// 1 when the row is activated.
int Option(int y, int setting, int row, int icon, const rt::String& label, int min, int max, int style);

}  // namespace yorv
