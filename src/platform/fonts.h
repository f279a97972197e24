// The two typefaces of the game. "Arial Black" and "Arial" are asked for first;
// where they are missing, Inter Black and Liberation Sans stand in.
#pragma once

#include <QFont>

namespace fonts {

// Heavy face, bold, at a size in points (9.75, 14.25, 18, 26.25 ...).
QFont arialBlack(double dPoints);

// Regular face at a size in points.
QFont arial(double dPoints);

} // namespace fonts
