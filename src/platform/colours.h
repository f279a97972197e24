// SPDX-License-Identifier: MIT
// The game's colours, named once.
#pragma once

#include <QColor>

namespace colours {

inline const QColor kSilver {0xC0, 0xC0, 0xC0};    // window background, overlay cover
inline const QColor kLightGrey {0xE0, 0xE0, 0xE0}; // pieces 1, 3, 4, 6 and the end curtain
inline const QColor kMidGrey {0x80, 0x80, 0x80};   // pieces 2, 5, 7 and the well's side strips
inline const QColor kDarkGrey {0x40, 0x40, 0x40};  // the panels left and right of the well
inline const QColor kBlack {0x00, 0x00, 0x00};     // cell outlines and the curtain's outline
inline const QColor kWhite {0xFF, 0xFF, 0xFF};     // the light edge of a frame

// The fill of a piece type's cells, in its sprite and on the board display
// alike: mid grey for types 2, 5 and 7, light grey for the others.
inline const QColor& pieceFill(int nType)
{
    return nType == 2 || nType == 5 || nType == 7 ? kMidGrey : kLightGrey;
}

} // namespace colours
