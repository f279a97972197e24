// SPDX-License-Identifier: MIT
// Collision, margins and locking over the piece table.
#include "board/piece.h"

namespace board {

// Each of the four cells is read even after a hit, because the callback cannot stop the walk.
// Margin cells that read as free never block, so a piece partly through a wall can still fit.
bool fits(const Grid& grid, int nType, int nForm, int nLR, int nRow)
{
    bool bFree = true;
    forEachCell(nType, nForm, nLR, nRow, [&](int c, int r) {
        if (grid.at(c, r) == kSettled)
            bFree = false;
    });
    return bFree;
}

int leftMargin(int nType, int nForm, int n)
{
    const PieceForm* f = pieceForm(nType, nForm);
    // Type 1, form 1 at n = -3 gives 3 - 3 = 0: its leftmost cell is in column -3 + 5 - 1 = 1,
    // against the wall.
    return (f ? f->nL : 0) + n;
}

int rightMargin(int nType, int nForm, int n)
{
    const PieceForm* f = pieceForm(nType, nForm);
    return (f ? f->nR : 0) - n;
}

void place(Grid& grid, int nType, int nForm, int nLR, int nRow)
{
    forEachCell(nType, nForm, nLR, nRow, [&](int c, int r) { grid.set(c, r, kSettled); });
}

} // namespace board
