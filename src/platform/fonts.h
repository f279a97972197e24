// SPDX-License-Identifier: MIT
// The typeface of the game. "Arial Black" is asked for first; where it is
// missing, Inter Black, Inter and Liberation Sans stand in, in that order.
#pragma once

#include <QFont>

namespace fonts {

// The faces that come with the game in the folder "fonts" beside the program
// (the Windows build brings Inter Black, Liberation Sans and DejaVu Sans
// there, data/faces.txt) are loaded, once, whatever the system has: the
// plain face is DejaVu Sans there, and arialBlack() still takes "Arial Black"
// first where it is installed. Called at start, and by arialBlack() before
// its first face.
void bringOwnFaces();

// Heavy face, bold, at a size in points (9.75, 14.25, 18, 26.25 ...).
QFont arialBlack(double dPoints);

} // namespace fonts
