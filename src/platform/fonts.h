// SPDX-License-Identifier: MIT
// The typeface of the game. "Arial Black" is asked for first; where it is
// missing, Inter Black, Inter and Liberation Sans stand in, in that order.
#pragma once

#include <QFont>

namespace fonts {

// Where the system lacks "Arial Black", the faces that come with the game in
// the folder "fonts" beside the program (the Windows build brings Inter and
// Liberation Sans there) are loaded, once, and the application's fonts that
// the system cannot show as named become Liberation Sans.
// Called at start, and by arialBlack() before its first face.
void bringOwnFaces();

// Heavy face, bold, at a size in points (9.75, 14.25, 18, 26.25 ...).
QFont arialBlack(double dPoints);

} // namespace fonts
