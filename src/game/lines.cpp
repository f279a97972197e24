// SPDX-License-Identifier: MIT
// Full rows. LineCheck empties them in the board at once; the board display
// keeps drawing them until the removal is finished, after the flash (its
// ticks and their rhythm are in board/measures.h) or at once.
#include "game/form1.h"

#include "board/measures.h"
#include "display/ctlgrid.h"
#include "display/ctlgrid2.h"

#include <cassert>

namespace game {

void Form1::LineCheck()
{
    board::RowList aList {};
    nMAS = 0;
    for (int r = 1; r <= 24; ++r) {
        if (nGrid.rowFull(r)) {
            nGrid.clearRow(r);
            // One lock completes at most four rows: a piece spans four rows at most.
            assert(nMAS < 4);
            if (nMAS < 4) {
                nMAS = static_cast<std::int16_t>(nMAS + 1);
                aList[static_cast<std::size_t>(nMAS)] = static_cast<std::int16_t>(r);
            }
        }
    }
    if (nMAS == 0) {
        NewObj();
        return;
    }
    nFullRow = aList;
    if (nUserFlash) {
        Timer1.setEnabled(false);
        TimeFlash.setEnabled(true);
    } else {
        TimeFlash_Timer();
    }
}

void Form1::TimeFlash_Timer()
{
    if (nUserFlash) {
        nFlashTick = static_cast<std::int16_t>(nFlashTick + 1);
        for (int k = 1; k <= nMAS; ++k)
            ctlGrid21->gFlash(nFlashVis, nFullRow[static_cast<std::size_t>(k)]);
        nFlashVis = nFlashVis == 0 ? 1 : 0;
        if (nFlashTick == board::kFlashTicks) {
            TimeFlash.setEnabled(false);
            nFlashTick = 0;
            nFlashVis = 0;
            finishRemoval();
        }
        return;
    }
    // The flash option is off. When it was switched off while rows were
    // blinking, this tick ends the blinking: the rows are uncovered and the
    // removal is finished now, once, and the flash timer stops.
    stopFlash();
    finishRemoval();
}

void Form1::stopFlash()
{
    if (!TimeFlash.isEnabled())
        return;
    TimeFlash.setEnabled(false);
    for (int k = 1; k <= nMAS; ++k)
        ctlGrid21->gFlash(1, nFullRow[static_cast<std::size_t>(k)]);
    nFlashTick = 0;
    nFlashVis = 0;
}

void Form1::finishRemoval()
{
    ctlGrid1->gComp(nMAS, nFullRow[1], nFullRow[2], nFullRow[3], nFullRow[4]);
    nGrid.GridDrop(nMAS, nFullRow);
    SLL(nMAS);
    Timer1.setEnabled(true);
    NewObj();
}

} // namespace game
