// SPDX-License-Identifier: MIT
// Boards drawn as text for tests: rows top first as on screen, '#' settled
// and '.' free, ten characters for columns 1-10; the last string is row 1.
#pragma once

#include "board/grid.h"

#include <QString>
#include <QStringList>

namespace fixture {

inline board::Grid gridOf(const QStringList& aRows)
{
    board::Grid g;
    const int n = static_cast<int>(aRows.size());
    for (int i = 0; i < n; ++i) {
        const int r = n - i;
        for (int c = 1; c <= 10; ++c)
            if (aRows[i].at(c - 1) == QLatin1Char('#'))
                g.set(c, r, board::kSettled);
    }
    return g;
}

// Rows nTop down to 1 of a grid in the same notation.
inline QStringList rowsOf(const board::Grid& g, int nTop)
{
    QStringList a;
    for (int r = nTop; r >= 1; --r) {
        QString s;
        for (int c = 1; c <= 10; ++c)
            s += g.at(c, r) == board::kSettled ? QLatin1Char('#') : QLatin1Char('.');
        a << s;
    }
    return a;
}

} // namespace fixture
