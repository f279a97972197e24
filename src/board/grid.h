// SPDX-License-Identifier: MIT
// The cell array of the well and the procedures that change it.
//
// Columns 1-10 and rows 1-24 are the play area, rows counting up from the
// bottom. Column 0, column 11 and row 0 are margins that always read as free,
// so a collision test may look one cell past either wall.
#pragma once

#include <array>
#include <cstdint>

namespace board {

inline constexpr int kColumns = 12; // 0 <= column <= 11
inline constexpr int kRows = 25;    // 0 <= row <= 24

inline constexpr std::uint8_t kFree = 0;
inline constexpr std::uint8_t kSettled = 2;

// The list of full rows that one lock produced: entries 1 to 4, lowest row
// first, unused entries 0. Entry 0 is not used, so indices read as in play.
using RowList = std::array<std::int16_t, 5>;

// The closing of the gaps that removed rows leave, one rule for the board and
// the board display. For each of the first nMAS entries of the list in turn,
// every row from that entry up to row 19 takes the row above it, and every
// entry is lowered by one, so that later entries keep naming the same row.
// Rows 20-24 never move: row 20 is always free and closes the column. An
// entry outside rows 1-24 is passed over. moveDown(r) copies row r + 1 into
// row r. Returns the lowest row that took another, 0 when none did.
template<typename MoveDown>
int closeGaps(int nMAS, RowList& nFullRow, MoveDown moveDown)
{
    const int n = nMAS < 4 ? nMAS : 4;
    int nLowest = 0;
    for (int k = 1; k <= n; ++k) {
        const int j = nFullRow[static_cast<std::size_t>(k)];
        if (j < 1 || j > 24)
            continue;
        for (int i = 1; i <= n; ++i) {
            std::int16_t& nEntry = nFullRow[static_cast<std::size_t>(i)];
            nEntry = static_cast<std::int16_t>(nEntry - 1);
        }
        for (int r = j; r <= 19; ++r)
            moveDown(r);
        if (j <= 19 && (nLowest == 0 || j < nLowest))
            nLowest = j;
    }
    return nLowest;
}

class Grid {
public:
    // A position outside the array is a fault in the caller: it asserts in
    // debug builds and in every build reads as free and writes nowhere.
    std::uint8_t at(int nCol, int nRow) const;
    void set(int nCol, int nRow, std::uint8_t nValue);

    // Every cell of rows 1-24, columns 1-11 becomes free.
    void GridClear();

    // A row is full when columns 1-10 sum to 20, the value of ten settled cells.
    bool rowFull(int nRow) const;

    // Empties columns 1-11 of one row, as the full-row check does.
    void clearRow(int nRow);

    // Removes the first nMAS rows of the list (lowest first) and closes the
    // gaps over columns 1-11; the list is lowered in place (closeGaps).
    void GridDrop(int nMAS, RowList& nFullRow);

    // Number of settled cells in the whole array.
    int settledCount() const;

    bool operator==(const Grid&) const = default;

private:
    static bool inside(int nCol, int nRow) { return nCol >= 0 && nCol < kColumns && nRow >= 0 && nRow < kRows; }

    std::array<std::array<std::uint8_t, kRows>, kColumns> nCells {};
};

} // namespace board
