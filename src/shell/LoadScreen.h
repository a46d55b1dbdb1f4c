// The loading screen: loads the font, the pictures and the sounds in stages, one or two files per
// update so that the window keeps refreshing, while the framework's logo assembles itself from
// falling tiles above a "Loading" text on a sand-coloured screen.
#pragma once

namespace yorv {

// One stage (flow.loader); the stage after the last one sets flow.loader to 0.
void LoadScreen();

}  // namespace yorv
