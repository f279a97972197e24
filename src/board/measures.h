// SPDX-License-Identifier: MIT
// The game's measures, each written once: the size of a cell, the gravity's
// speeds, and the lengths of the two effects, the blink of full rows and the
// end curtain. The code and the tests read them from here.
#pragma once

#include <array>

namespace board {

// A cell of the well, a sprite or a display is a square of 420 twips, 28
// pixels on the screen. Board cell (c, r) has its top-left corner at
// x = 420 c, y = 7560 - 420 r of the main window's client area.
inline constexpr int kCellTwips = 420;

// The gravity's interval by level, in milliseconds.
inline constexpr std::array<int, 21> kGravityMs {
    870, 810, 785, 715, 630, 540, 430, 340, 265, 195, 170, // levels 0-10
    145, 110, 70,  60,  50,  40,  30,  20,  10,  5,        // levels 11-20
};

// Full rows blink for 8 ticks of 140 ms: covered on the odd ticks and
// uncovered on the even ones, then removed on the last.
inline constexpr int kFlashMs = 140;
inline constexpr int kFlashTicks = 8;

// The end curtain ticks every 20 ms. On ticks 1 to 20 it covers rows 1 to 20
// of the well, one a tick from the bottom; tick 21 resets the well behind it
// before it uncovers row 1; ticks 21 to 40 uncover rows 1 to 20; tick 41
// offers the final score. 41 ticks in all, some 0.8 s.
inline constexpr int kCurtainMs = 20;
inline constexpr int kCurtainRows = 20;
inline constexpr int kCurtainResetTick = kCurtainRows + 1;
inline constexpr int kCurtainTicks = 2 * kCurtainRows + 1;

} // namespace board
