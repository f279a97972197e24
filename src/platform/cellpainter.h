// SPDX-License-Identifier: MIT
// One cell of the well as a picture: a 28 x 28 square in a fill colour with a
// one-pixel outline. Cells are blitted from a cached picture of each colour
// pair, drawn at the screen's device pixel ratio so that they stay sharp.
#pragma once

#include <QColor>
#include <QPixmap>

class QPainter;

namespace platform {

inline constexpr int kCellPixels = 28; // 420 twips

// The cached picture of a cell with these colours at this pixel ratio.
const QPixmap& cellPixmap(const QColor& cFill, const QColor& cOutline, qreal dRatio);

// Draws one cell with its top-left corner at (nX, nY), in logical pixels, at
// a pixel ratio the caller has read once for a whole repaint: asking the
// painter's device for it costs more than copying the cell.
void drawCell(QPainter& painter, int nX, int nY, const QColor& cFill, const QColor& cOutline, qreal dRatio);

} // namespace platform
