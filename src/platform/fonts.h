// SPDX-License-Identifier: MIT
// The typeface of the game. "Arial Black" is asked for first; where it is
// missing, Inter Black, Inter and Liberation Sans stand in, in that order.
#pragma once

#include <QFont>

namespace fonts {

// Heavy face, bold, at a size in points (9.75, 14.25, 18, 26.25 ...).
QFont arialBlack(double dPoints);

} // namespace fonts
