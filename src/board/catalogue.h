// SPDX-License-Identifier: MIT
// The seven pieces as the board sees them: for every type and rotation form,
// its four cells as offsets from the anchor, its row correction nUDc and its
// wall margins L and R.
//
// Offsets are (column, row) with rows counting up; the anchor row is always
// the piece's lowest row, so every form has a cell with row offset 0.
#pragma once

#include <array>
#include <cstdint>

namespace board {

struct Offset {
    std::int8_t nCol; // -1 <= nCol <= 2
    std::int8_t nRow; //  0 <= nRow <= 3
    bool operator==(const Offset&) const = default;
};

struct PieceForm {
    std::array<Offset, 4> aCells;
    std::int8_t nUDc; // row correction that belongs to the form: -1, 0 or +1
    std::int8_t nL;   // 4 + smallest column offset
    std::int8_t nR;   // 5 - largest column offset
};

inline constexpr int kTypes = 7;

// Number of rotation forms of a type (1 to 7); 0 for anything else.
int formCount(int nType);

// The form of a type, or nullptr for a pair that has no cells (type 0 before
// the first piece, form 3 of the straight piece, and so on).
const PieceForm* pieceForm(int nType, int nForm);

// The form that a forward turn leads to, for the falling piece and its sprite
// alike: two-form pieces toggle, four-form pieces count 1, 2, 3, 4, 1; the
// square and unknown types stay where they are.
int nextForm(int nType, int nForm);

// Row correction of a form; 0 for a pair without cells.
int formUDc(int nType, int nForm);

} // namespace board
