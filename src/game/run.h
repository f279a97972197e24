// Program start: the application object, its look, and the main window.
#pragma once

#include "game/build.h"

namespace game {

// Runs the game until its main window closes; returns the exit code.
int run(int argc, char* argv[], const Build& build);

// The application-wide look, the same on every desktop: the Fusion style with
// its own palette. Tests call it too, so that they see what players see.
void applyLook();

} // namespace game
