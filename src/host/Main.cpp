// Process entry of the game.
#include "host/Entry.h"

int main(int argc, char** argv) { return host::Main(argc, argv); }
