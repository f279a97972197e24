// SPDX-License-Identifier: MIT
// Program start: the application object, its look, and the main window.
#pragma once

#include "game/build.h"

namespace game {

class Form1;

// Runs the game until its main window closes; returns the exit code.
int run(int argc, char* argv[], const Build& build);

// Runs the event loop until the main window closes. SIGTERM, SIGHUP and
// SIGINT close the window as File > Exit does, which saves; a session
// manager's request to save the session saves. Then waits for the last save,
// a bounded time (under 3 s after a signal). Answers the exit code: after a
// signal 128 plus its number, as a shell reports a process it ended.
int runToEnd(Form1& w);

// The application-wide look, the same on every desktop and kept for the whole
// run (platform/look.h). Tests call it too, so that they see what players see.
void applyLook();

} // namespace game
