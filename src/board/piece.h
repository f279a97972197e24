// SPDX-License-Identifier: MIT
// Collision, wall margins and locking of a piece on the grid.
//
// A piece stands at anchor column nLR + 5 and anchor row b (its lowest row).
// None of these checks the walls or the floor: the margins do the walls and
// the callers' row tests the floor.
#pragma once

#include "board/grid.h"

namespace board {

// True when none of the piece's four cells holds a settled block. A pair of
// type and form without cells fits everywhere and reads no cell.
bool fits(const Grid& grid, int nType, int nForm, int nLR, int nRow);

// Free columns between the piece at offset n and the left wall (-1: one
// column through it); for a pair without cells, n itself.
int leftMargin(int nType, int nForm, int n);

// Free columns between the piece at offset n and the right wall (-1 and -2:
// through it); for a pair without cells, -n.
int rightMargin(int nType, int nForm, int n);

// Writes the piece's four cells as settled. A pair without cells writes nothing.
void place(Grid& grid, int nType, int nForm, int nLR, int nRow);

// Calls fn(column, row) for each of the piece's four board cells.
template<typename Fn>
void forEachCell(int nType, int nForm, int nLR, int nRow, Fn fn);

} // namespace board

#include "board/catalogue.h"

template<typename Fn>
void board::forEachCell(int nType, int nForm, int nLR, int nRow, Fn fn)
{
    const PieceForm* f = pieceForm(nType, nForm);
    if (!f)
        return;
    for (const Offset& o : f->aCells)
        fn(nLR + 5 + o.nCol, nRow + o.nRow);
}
