// SPDX-License-Identifier: MIT
// The cells of a well display: columns 1 to NCols from the left, rows 1 to
// NRows counting up from the bottom. A position outside the table asserts in
// debug builds and in every build reaches a spare cell, never memory outside
// the table.
#pragma once

#include "board/measures.h"
#include "platform/twips.h"
#include "platform/widgets.h"

#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <array>
#include <cassert>

namespace display {

template<typename Cell, int NCols, int NRows>
class CellTable {
public:
    static bool inside(int nCol, int nRow) { return nCol >= 1 && nCol <= NCols && nRow >= 1 && nRow <= NRows; }

    // Where cell (c, r) is drawn inside the display: the top row at y = 0.
    static QRect cellRect(int nCol, int nRow)
    {
        constexpr int k = board::kCellTwips;
        return twips::rect(k * (nCol - 1), k * (NRows - nRow), k, k);
    }

    Cell& at(int nCol, int nRow)
    {
        assert(inside(nCol, nRow));
        if (!inside(nCol, nRow)) {
            cSpare = Cell {};
            return cSpare;
        }
        return aCells[static_cast<std::size_t>((nRow - 1) * NCols + (nCol - 1))];
    }
    const Cell& at(int nCol, int nRow) const { return const_cast<CellTable*>(this)->at(nCol, nRow); }

    template<typename Fn>
    void forEach(Fn fn)
    {
        for (Cell& c : aCells)
            fn(c);
    }

    // The area of the shown cells, one rectangle per run of shown cells in a row.
    template<typename RectFn>
    QRegion shownRegion(RectFn cellRect) const
    {
        QRegion rShown;
        for (int r = 1; r <= NRows; ++r)
            for (int c = 1; c <= NCols; ++c) {
                if (!at(c, r).bShown)
                    continue;
                int e = c;
                while (e < NCols && at(e + 1, r).bShown)
                    ++e;
                rShown += cellRect(c, r).united(cellRect(e, r));
                c = e;
            }
        return rShown;
    }

    // Paints every shown cell that meets the region being repainted.
    template<typename RectFn, typename PaintFn>
    void paintShown(QPainter& p, const QRegion& rDirty, RectFn cellRect, PaintFn paint) const
    {
        platform::paintEachRect(p, rDirty, [&](const QRect& rd) {
            for (int r = 1; r <= NRows; ++r) {
                if (!cellRect(1, r).united(cellRect(NCols, r)).intersects(rd))
                    continue;
                for (int c = 1; c <= NCols; ++c) {
                    const Cell& cell = at(c, r);
                    const QRect rc = cellRect(c, r);
                    if (cell.bShown && rd.intersects(rc))
                        paint(rc, cell);
                }
            }
        });
    }

private:
    std::array<Cell, NCols * NRows> aCells {};
    Cell cSpare {};
};

} // namespace display
