// The game's process entry: the command line, then the window and the main loop.
#pragma once

namespace host {

// The exit status: 0, 1 when the data folder is missing, 2 for a bad command line. A run that
// opened its window ends the process itself.
int Main(int argc, char** argv);

}  // namespace host
