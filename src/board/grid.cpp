// SPDX-License-Identifier: MIT
// The cell array of the well. Rows 20-24 are never moved by GridDrop: a piece
// never settles above row 19, so row 20 is always free and closes the column.
#include "board/grid.h"

#include <cassert>

namespace board {

std::uint8_t Grid::at(int nCol, int nRow) const
{
    assert(inside(nCol, nRow));
    if (!inside(nCol, nRow))
        return kFree;
    return nCells[nCol][nRow];
}

void Grid::set(int nCol, int nRow, std::uint8_t nValue)
{
    assert(inside(nCol, nRow));
    if (!inside(nCol, nRow))
        return;
    nCells[nCol][nRow] = nValue;
}

void Grid::GridClear()
{
    for (int r = 1; r <= 24; ++r)
        for (int c = 1; c <= 11; ++c)
            nCells[c][r] = kFree;
}

bool Grid::rowFull(int nRow) const
{
    int nSum = 0;
    for (int c = 1; c <= 10; ++c)
        nSum += at(c, nRow);
    return nSum == 20;
}

void Grid::clearRow(int nRow)
{
    for (int c = 1; c <= 11; ++c)
        set(c, nRow, kFree);
}

void Grid::GridDrop(int nMAS, RowList& nFullRow)
{
    closeGaps(nMAS, nFullRow, [&](int r) {
        for (int c = 1; c <= 11; ++c)
            nCells[c][r] = nCells[c][r + 1];
    });
}

int Grid::settledCount() const
{
    int n = 0;
    for (const auto& column : nCells)
        for (std::uint8_t v : column)
            n += v == kSettled ? 1 : 0;
    return n;
}

} // namespace board
