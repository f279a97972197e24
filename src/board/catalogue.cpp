// SPDX-License-Identifier: MIT
// The piece table. Types: 1 straight, 2 square, 3 T, 4 and 5 the mirrored
// L-shapes, 6 and 7 the mirrored Z-shapes.
#include "board/catalogue.h"

namespace board {

namespace {

struct TypeEntry {
    int nForms;
    std::array<PieceForm, 4> aForms;
};

// clang-format off
constexpr std::array<TypeEntry, kTypes> kCatalogue {{
    // 1: straight four, flat then upright.
    {2, {{
        {{{{-1, 0}, {0, 0}, {1, 0}, {2, 0}}}, 0, 3, 3},
        {{{{0, 0}, {0, 1}, {0, 2}, {0, 3}}}, -1, 4, 5},
    }}},
    // 2: square.
    {1, {{
        {{{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}, 0, 4, 4},
    }}},
    // 3: T.
    {4, {{
        {{{{0, 0}, {-1, 1}, {0, 1}, {1, 1}}}, 0, 3, 4},
        {{{{0, 0}, {0, 1}, {0, 2}, {-1, 1}}}, 0, 3, 5},
        {{{{-1, 0}, {0, 0}, {1, 0}, {0, 1}}}, 1, 3, 4},
        {{{{0, 0}, {0, 1}, {0, 2}, {1, 1}}}, 0, 4, 4},
    }}},
    // 4: L with its foot to the right.
    {4, {{
        {{{{-1, 1}, {0, 1}, {1, 1}, {1, 0}}}, 0, 3, 4},
        {{{{-1, 0}, {0, 0}, {0, 1}, {0, 2}}}, 0, 3, 5},
        {{{{-1, 0}, {0, 0}, {1, 0}, {-1, 1}}}, 1, 3, 4},
        {{{{0, 0}, {0, 1}, {0, 2}, {1, 2}}}, 0, 4, 4},
    }}},
    // 5: L with its foot to the left, the mirror of type 4.
    {4, {{
        {{{{-1, 0}, {-1, 1}, {0, 1}, {1, 1}}}, 0, 3, 4},
        {{{{0, 0}, {0, 1}, {0, 2}, {-1, 2}}}, 0, 3, 5},
        {{{{-1, 0}, {0, 0}, {1, 0}, {1, 1}}}, 1, 3, 4},
        {{{{0, 0}, {1, 0}, {0, 1}, {0, 2}}}, 0, 4, 4},
    }}},
    // 6: Z.
    {2, {{
        {{{{0, 0}, {1, 0}, {-1, 1}, {0, 1}}}, 0, 3, 4},
        {{{{-1, 0}, {-1, 1}, {0, 1}, {0, 2}}}, -1, 3, 5},
    }}},
    // 7: S, the mirror of type 6.
    {2, {{
        {{{{-1, 0}, {0, 0}, {0, 1}, {1, 1}}}, 0, 3, 4},
        {{{{0, 0}, {0, 1}, {-1, 1}, {-1, 2}}}, -1, 3, 5},
    }}},
}};
// clang-format on

} // namespace

int formCount(int nType)
{
    if (nType < 1 || nType > kTypes)
        return 0;
    return kCatalogue[nType - 1].nForms;
}

const PieceForm* pieceForm(int nType, int nForm)
{
    if (nForm < 1 || nForm > formCount(nType))
        return nullptr;
    return &kCatalogue[nType - 1].aForms[nForm - 1];
}

int nextForm(int nType, int nForm)
{
    switch (formCount(nType)) {
    case 2: return nForm == 1 ? 2 : 1;
    case 4: return nForm == 4 ? 1 : nForm + 1;
    default: return nForm;
    }
}

int formUDc(int nType, int nForm)
{
    const PieceForm* f = pieceForm(nType, nForm);
    return f ? f->nUDc : 0;
}

} // namespace board
