// SPDX-License-Identifier: MIT
// The pieces' cells, written out by hand for the tests: for each type and
// form the four cells as (column, row) offsets from the anchor, rows counting
// upwards, the anchor row being the piece's lowest. Tests take their expected
// cells from here, never from the game's own piece table.
#pragma once

#include <array>
#include <utility>
#include <vector>

namespace fixture {

using FormCells = std::array<std::pair<int, int>, 4>;

// By type 1 to 7, then form 1 to 4; the forms a type does not have are empty.
inline const std::array<std::vector<FormCells>, 8> kPieceForms {{
    {},
    {{{{-1, 0}, {0, 0}, {1, 0}, {2, 0}}}, {{{0, 0}, {0, 1}, {0, 2}, {0, 3}}}}, // straight
    {{{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}},                                      // square
    {{{{0, 0}, {-1, 1}, {0, 1}, {1, 1}}},
     {{{0, 0}, {0, 1}, {0, 2}, {-1, 1}}}, // T
     {{{-1, 0}, {0, 0}, {1, 0}, {0, 1}}},
     {{{0, 0}, {0, 1}, {0, 2}, {1, 1}}}},
    {{{{-1, 1}, {0, 1}, {1, 1}, {1, 0}}},
     {{{-1, 0}, {0, 0}, {0, 1}, {0, 2}}}, // the L turning right
     {{{-1, 0}, {0, 0}, {1, 0}, {-1, 1}}},
     {{{0, 0}, {0, 1}, {0, 2}, {1, 2}}}},
    {{{{-1, 0}, {-1, 1}, {0, 1}, {1, 1}}},
     {{{0, 0}, {0, 1}, {0, 2}, {-1, 2}}}, // its mirror image
     {{{-1, 0}, {0, 0}, {1, 0}, {1, 1}}},
     {{{0, 0}, {1, 0}, {0, 1}, {0, 2}}}},
    {{{{0, 0}, {1, 0}, {-1, 1}, {0, 1}}}, {{{-1, 0}, {-1, 1}, {0, 1}, {0, 2}}}}, // Z
    {{{{-1, 0}, {0, 0}, {0, 1}, {1, 1}}}, {{{0, 0}, {0, 1}, {-1, 1}, {-1, 2}}}}, // S
}};

// How many forms a type has, 0 for a type that does not exist.
inline int formCount(int nType)
{
    return nType >= 1 && nType <= 7 ? static_cast<int>(kPieceForms[static_cast<std::size_t>(nType)].size()) : 0;
}

// The form a turn gives: the next of four, back to form 1 after the last;
// the other of two; a one-form type keeps its form.
inline int formAfterTurn(int nType, int nForm)
{
    const int nForms = formCount(nType);
    return nForms == 2 ? (nForm == 1 ? 2 : 1) : nForms == 4 ? (nForm == 4 ? 1 : nForm + 1) : nForm;
}

// The row correction of a form: -1 for the upright straight, Z and S, +1 for
// form 3 of the T and the two Ls, 0 for the rest.
inline int formUDc(int nType, int nForm)
{
    if (nForm == 2 && (nType == 1 || nType == 6 || nType == 7))
        return -1;
    if (nForm == 3 && nType >= 3 && nType <= 5)
        return 1;
    return 0;
}

// The board cells (column, row) of a piece of type nType in form nForm with
// the anchor in column nLR + 5 and row nRow; none for a form the type lacks.
inline std::vector<std::pair<int, int>> pieceCells(int nType, int nForm, int nLR, int nRow)
{
    std::vector<std::pair<int, int>> a;
    if (nForm < 1 || nForm > formCount(nType))
        return a;
    for (const auto& [c, r] : kPieceForms[static_cast<std::size_t>(nType)][static_cast<std::size_t>(nForm - 1)])
        a.emplace_back(nLR + 5 + c, nRow + r);
    return a;
}

// Calls fn(column, row) for each of those cells.
template<typename Fn>
void forEachCell(int nType, int nForm, int nLR, int nRow, Fn fn)
{
    for (const auto& [c, r] : pieceCells(nType, nForm, nLR, nRow))
        fn(c, r);
}

} // namespace fixture
