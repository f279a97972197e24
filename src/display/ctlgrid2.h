// SPDX-License-Identifier: MIT
// The overlay display: 10 x 20 cells laid over the lower 20 rows of the board
// display and stacked in front of it. A shown cell hides whatever lies behind
// it; the game uses it for blinking rows (gFlash), the pause cover with its
// message (gPause) and the end-of-game curtain (gLine).
//
// Cell (c, r) is drawn c - 1 cells from the left edge and 20 - r cells from
// the top. Its mask is exactly what it shows. Each cell has its own fill and
// outline colour: the cover pair (silver on silver) looks like empty well,
// the curtain pair is light grey with black.
#pragma once

#include "display/celltable.h"

#include <QColor>
#include <QWidget>
#include <cstdint>

class QLabel;

namespace display {

struct OverlayCell {
    bool bShown = false;
    QColor cFill;
    QColor cOutline;
    bool operator==(const OverlayCell&) const = default;
};

// Assistive tools see only the pause message while it is shown, not the cells.
class ctlGrid2 : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("kqSeen", "Inside")
public:
    static constexpr int kCols = 10; // 1 <= c <= 10
    static constexpr int kRows = 20; // 1 <= r <= 20
    // The control's size, as the main window places it: as wide as the
    // board display, and rows 1 to 20 with room below them.
    static constexpr int kWidthTwips = 4215;
    static constexpr int kHeightTwips = 9675;

    explicit ctlGrid2(const QString& cName, QWidget* parent);

    // nVis 0 covers row ncY, 1 uncovers it; any other value does nothing.
    void gFlash(int nVis, int ncY);
    // nVis 1 shows row ncY as curtain, 2 takes it away; any other value does nothing.
    void gLine(int nVis, std::int16_t ncY);
    // Shows or hides the message and all 200 cells, in the colours they have.
    void gPause(bool lVis);

    // Cell access as in the board display; a position outside the grid
    // asserts in debug builds and otherwise reads as hidden and writes nowhere.
    const OverlayCell& cell(int nCol, int nRow) const;
    const OverlayCell& cell(const QString& cName) const;
    static QRect cellRect(int nCol, int nRow);

    QLabel* message() const { return lLabel1; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setRow(int ncY, bool bShown, const QColor& cFill, const QColor& cOutline);
    void refreshMask();

    CellTable<OverlayCell, kCols, kRows> tCells;
    QLabel* lLabel1;
};

} // namespace display
