// SPDX-License-Identifier: MIT
// START/PAUSE, New Game and the reset of the well.
//
// START/PAUSE reads the run state from what the window shows: the welcome
// frame, the button's caption ("&START" or "&PAUSE") and its tag (empty, "114"
// for a paused game, "0" for a game continued after a pause), and Timer1.
// With the caption "&PAUSE" and Timer1 stopped, rows are flashing or the end
// curtain is rising, and a click does nothing.
#include "game/form1.h"

#include "display/ctlgrid.h"
#include "display/ctlgrid2.h"
#include "pieces/piecesprite.h"
#include "platform/accessibility.h"
#include "platform/widgets.h"
#include "scores/util.h"

#include <QAction>
#include <QLabel>

#include <cassert>

namespace game {

namespace {
const QString kStart = QStringLiteral("&START");
const QString kPause = QStringLiteral("&PAUSE");
const QString kPausedTag = QStringLiteral("114");
const QString kContinuedTag = QStringLiteral("0");
} // namespace

void Form1::cmdStart_Click()
{
    if (!startFrame->isHidden()) {
        GameReset(ResetFor::NewGame);
        lblLevel->setValue(util::nStartLevel);
        Timer1.setEnabled(false);
        startFrame->hide();
    }

    if (cmdStart->text() == kStart) {
        Timer1.setEnabled(true);
        ctlGrid1->gOver(0);
        if (cmdStart->Tag != kPausedTag) {
            // A new game. No flash can be running here: New Game ends the
            // flash of the game it resets, and no other way to this branch
            // passes a lock.
            assert(!TimeFlash.isEnabled());
            // A curtain still running belongs to the game before. It goes on
            // only to offer that game's score: the overlay is cleared below,
            // and the curtain draws and resets nothing of this game.
            if (timeEnd.isEnabled()) {
                bGameUnderCurtain = true;
                // The rows the curtain has shown get the cover's colours back
                // at once. Only hidden, they would show light grey under this
                // game's pause cover and in its flashes.
                for (int r = 1; r <= display::ctlGrid2::kRows; ++r)
                    ctlGrid21->gLine(2, static_cast<std::int16_t>(r));
            }
            Timer1.setInterval(lSpeed(util::nStartLevel));
            NextObj();
            NewObj();
            ctlGrid21->gPause(false);
            cmdStart->setText(kPause);
            mnuFilePause->setEnabled(true);
            nLevel = util::nStartLevel;
            nScore = 0;
            nLines = 0;
            SLL(0);
            ctlAnnounce->announce(QStringLiteral("Game started at level %1").arg(nLevel));
        } else {
            // The paused game continues, with one gravity step at once.
            cmdStart->Tag = kContinuedTag;
            Timer1.setEnabled(true);
            oDown();
            ctlGrid21->gPause(false);
            cmdStart->setText(kPause);
            mnuFilePause->setEnabled(true);
            ctlAnnounce->announce(QStringLiteral("Game continued"));
        }
    } else if (Timer1.isEnabled()) {
        Timer1.setEnabled(false);
        ctlGrid21->gPause(true);
        cmdStart->setText(kStart);
        mnuFilePause->setEnabled(false);
        cmdStart->Tag = kPausedTag;
        ctlAnnounce->announce(QStringLiteral("Game paused"));
    }
}

void Form1::mnuFileNewGame_Click()
{
    if (cmdStart->text() == kStart) {
        // The game this click starts or continues is reset at once: screen
        // readers hear only of the new game that waits for START.
        ctlAnnounce->setHeld(true);
        cmdStart_Click();
        ctlAnnounce->setHeld(false);
    }
    // The game ends here, and with it its blinking rows (those of a running
    // game, or of the one step that a paused game takes above). They are
    // uncovered and go with the well; nothing of them is scored, and no piece
    // follows them. Let run on, the blink would end by scoring into the
    // counters and bringing in a piece that falls before START.
    stopFlash();
    startFrame->hide();
    GameReset(ResetFor::NewGame);
    lblLevel->setValue(util::nStartLevel);
    Timer1.setEnabled(false);
    ctlAnnounce->announce(QStringLiteral("New game: press START"));
}

void Form1::GameReset(ResetFor gos)
{
    ctlGrid1->gOver(gos == ResetFor::GameOver ? 1 : 0);
    if (pieces::PieceSprite* s = fallingSprite())
        s->hide();
    ctlGrid1->gClear();
    nGrid.GridClear();
    hidePreviews();
    cmdStart->setText(kStart);
    mnuFilePause->setEnabled(false);
    cmdStart->Tag.clear();
}

} // namespace game
