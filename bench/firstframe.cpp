// SPDX-License-Identifier: MIT
// Loaded into a program with LD_PRELOAD, this reports the program's start-up:
// the time from the launcher's stamp to its first painted frame and its peak
// resident memory half a second later, and then ends it (see FirstFrame). It
// lets the game's own program be measured as shipped, with no hook in it.
#include "benchcommon.h"

namespace {

void watchFirstFrame()
{
    new bench::FirstFrame;
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchFirstFrame)
