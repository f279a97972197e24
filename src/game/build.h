// SPDX-License-Identifier: MIT
// What tells the two builds apart. Both programs run the same code; the main
// window reads these points where the builds differ.
#pragma once

#include "game/release.h"

namespace game {

struct Build {
    const char* cCaption;   // the main window's caption
    const char* cDesktopId; // the name of its desktop entry, so desktops find its icon
    bool bZeroNeverEnters;  // a final score of 0 is never offered to the table
    bool bTableOwned;       // the table window opened from the View menu has the main window as owner
    bool bBlankZeroScores;  // the table shows a score of 0 or less as blank
    bool bClearButton;      // the table window offers "&Clear Scores"
    const char* cProgram;   // the program's name, as its command line and manual page give it
    const char* cVersion;   // the build's number, as --version gives it
    bool bEarlier;          // the earlier build, which differs only in the high-score table
};

inline constexpr Build kBuild121 {
    .cCaption = "Kelvarin QX v" KQ_RELEASE,
    .cDesktopId = "io.github.kelvarin.KelvarinQX",
    .bZeroNeverEnters = true,
    .bTableOwned = true,
    .bBlankZeroScores = true,
    .bClearButton = true,
    .cProgram = "kelvarin",
    .cVersion = KQ_RELEASE,
    .bEarlier = false,
};
inline constexpr Build kBuild12 {
    .cCaption = "Kelvarin QX v" KQ_EARLIER_RELEASE,
    .cDesktopId = "io.github.kelvarin.KelvarinQX12",
    .bZeroNeverEnters = false,
    .bTableOwned = false,
    .bBlankZeroScores = false,
    .bClearButton = false,
    .cProgram = "kelvarin-1.2",
    .cVersion = KQ_EARLIER_RELEASE,
    .bEarlier = true,
};

} // namespace game
