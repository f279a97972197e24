// SPDX-License-Identifier: MIT
// The board display: a picture of the well's settled cells, 10 columns by 24
// rows, plus the game-over panel and three words of invitation. It knows
// nothing of the board; the main window tells it of every change in the
// board's own terms (vGrid at a lock, gComp when rows go, gClear at a reset).
//
// Cell (c, r), rows counting up from 1 at the bottom, is drawn c - 1 cells
// from the left edge and 24 - r cells from the top. Only shown cells, the
// panel and the words paint; everything else is transparent. The control's
// mask is exactly what it shows, so a piece moving behind its empty cells
// repaints nothing of it.
#pragma once

#include "display/celltable.h"

#include <QColor>
#include <QWidget>
#include <cstdint>

class QLabel;

namespace display {

struct BoardCell {
    bool bShown = false;
    QColor cFill; // kept while hidden, and moved with the cell by gComp
    bool operator==(const BoardCell&) const = default;
};

// Assistive tools see only its texts while they are shown, not the cells.
class ctlGrid : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("kqSeen", "Inside")
public:
    static constexpr int kCols = 10; // 1 <= c <= 10
    static constexpr int kRows = 24; // 1 <= r <= 24
    // The control's size, as the main window places it: a pixel more than
    // the ten columns, and rows 1 to 24 with room below them.
    static constexpr int kWidthTwips = 4215;
    static constexpr int kHeightTwips = 10515;

    explicit ctlGrid(const QString& cName, QWidget* parent);

    // Shows the four cells of a piece type in a form at anchor column nLR + 5
    // and anchor row nUD, in the type's colour. A pair without cells shows nothing.
    void vGrid(std::int16_t nObj, std::int16_t nObjForm, std::int16_t nLR, std::int16_t nUD);
    // Removes the first nMAS of the rows L1 to L4 (lowest first, as found) and
    // moves the rows above down; the arguments are not changed.
    void gComp(std::int16_t nMAS, std::int16_t L1, std::int16_t L2, std::int16_t L3, std::int16_t L4);
    // Hides every cell; colours and the game-over panel stay.
    void gClear();
    // Shows (non-zero) or hides (zero) the game-over panel and words.
    void gOver(int lVis);

    // Cell access, by column and row or by name ("x1y1" ... "x10y24"). A
    // position outside the grid asserts in debug builds and otherwise reads as
    // a hidden cell and writes nowhere.
    const BoardCell& cell(int nCol, int nRow) const;
    const BoardCell& cell(const QString& cName) const;
    // Sets one cell directly, for setting up a picture of a well.
    void setCell(int nCol, int nRow, const BoardCell& bc);
    static QString cellName(int nCol, int nRow);
    // The column and row a name denotes, or (0, 0) for a name of no cell.
    static QPoint parseName(const QString& cName);
    // The cell's rectangle inside the control.
    static QRect cellRect(int nCol, int nRow);

    bool isOverShown() const;
    QWidget* panel() const { return wFrame1; }
    QLabel* word(int n) const; // 2 "PLEASE", 3 "TRY", 4 "AGAIN"

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void gCell();
    void refreshMask();

    CellTable<BoardCell, kCols, kRows> tCells;
    QString cXY;   // the name of the cell gCell shows next
    QColor cColor; // the colour gCell gives it

    QWidget* wFrame1;
    QLabel* lLabel2;
    QLabel* lLabel3;
    QLabel* lLabel4;
};

} // namespace display
