// SPDX-License-Identifier: MIT
// One quick game through the main window's handlers, for tests of the
// settings store and for the save helper: with squares only (the random
// source must draw type 2), five squares side by side clear the two bottom
// rows, then squares stacked in the middle take the entry place, and the end
// curtain runs to the high-score check. A name window that opens there is
// answered with the name given.
#pragma once

#include "game/form1.h"
#include "scores/frmscorename.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <memory>

namespace storeplay {

// Moves the falling square to column offset nLR and lets it fall until it
// locks; a flash that follows is ticked to its end.
inline void dropSquare(game::Form1& w, int nLR)
{
    for (int i = 0; i < 10 && w.nLR > nLR; ++i)
        w.oLeft();
    for (int i = 0; i < 10 && w.nLR < nLR; ++i)
        w.oRight();
    const int nBefore = w.nGrid.settledCount();
    for (int i = 0; i < 30 && w.nGrid.settledCount() == nBefore && w.Timer1.isEnabled(); ++i)
        w.Timer1_Timer();
    for (int i = 0; i < 8 && w.TimeFlash.isEnabled(); ++i)
        w.TimeFlash_Timer();
}

// Plays a game from the welcome frame to its high-score check. Answers
// whether a name window opened.
inline bool playToHighScoreCheck(game::Form1& w, const QString& cName)
{
    w.cmdStart_Click();
    for (int nLR : {-4, -2, 0, 2, 4})
        dropSquare(w, nLR);
    for (int i = 0; i < 20 && !w.timeEnd.isEnabled(); ++i)
        dropSquare(w, 0);
    // The answer may be left unused when no window opens, so it keeps its
    // own flag rather than one on this stack.
    auto bOpened = std::make_shared<bool>(false);
    for (int i = 0; i < 41 && w.timeEnd.isEnabled(); ++i) {
        if (w.nEndTick == 40) {
            // The check opens the name window modal inside this tick.
            QTimer::singleShot(0, &w, [bOpened, cName] {
                if (auto* n = qobject_cast<scores::frmScoreName*>(QApplication::activeModalWidget())) {
                    *bOpened = true;
                    n->Text2->setText(cName);
                    n->cmdStart->click();
                }
            });
        }
        w.timeEnd_Timer();
    }
    return *bOpened;
}

} // namespace storeplay
