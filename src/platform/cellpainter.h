// SPDX-License-Identifier: MIT
// One cell of the well as a picture: a square of the caller's size in a fill
// colour with a one-pixel outline. Cells are blitted from a cached picture of
// each size and colour pair, drawn at the screen's device pixel ratio so that
// they stay sharp.
#pragma once

#include <QColor>
#include <QPixmap>

class QPainter;

namespace platform {

// The cached picture of a cell nPixels wide with these colours at this pixel ratio.
const QPixmap& cellPixmap(int nPixels, const QColor& cFill, const QColor& cOutline, qreal dRatio);

// Draws one cell filling the square rCell, in logical pixels, at a pixel
// ratio the caller has read once for a whole repaint: asking the painter's
// device for it costs more than copying the cell.
void drawCell(QPainter& painter, const QRect& rCell, const QColor& cFill, const QColor& cOutline, qreal dRatio);

} // namespace platform
