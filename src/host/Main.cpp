// Process entry of the game.
#include "host/GlfwGame.h"

int main(int argc, char** argv) { return host::VoTavrenGame::Main(argc, argv); }
