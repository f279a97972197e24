// SPDX-License-Identifier: MIT
// New pieces and gravity: NextObj draws the next piece, NewObj brings it into
// the well (or ends the game when its place is taken), oDown moves the falling
// piece one row down or locks it.
//
// The falling piece is a sprite moved in whole cells; it reaches the board and
// the board display only when it locks.
#include "game/form1.h"

#include "display/ctlgrid.h"
#include "pieces/piecesprite.h"
#include "platform/twips.h"
#include "scores/util.h"

namespace game {

namespace {

// Where a new piece's sprite is placed, in twips, and its row counter then.
struct Entry {
    int nLeft, nTop;
    std::int16_t nUD;
};
constexpr std::array<Entry, 8> kEntries {{
    {0, 0, 0},
    {1680, -420, 17}, // ctlLine1
    {2100, 420, 16},  // ctlBlock1
    {1680, 0, 16},    // ctlT1
    {1680, 0, 16},    // ctl11
    {1680, 0, 16},    // ctl71
    {1680, 420, 16},  // ctlZ1
    {1680, 420, 16},  // ctlS1
}};

} // namespace

void Form1::NextObj()
{
    const double r = util::Rnd();
    nObjNext = static_cast<std::int16_t>(static_cast<int>(7 * r + 1));
    if (nUserPre) {
        hidePreviews();
        aPreview[static_cast<std::size_t>(nObjNext)]->show();
    }
}

void Form1::hidePreviews()
{
    for (int t = 1; t <= 7; ++t)
        aPreview[static_cast<std::size_t>(t)]->hide();
}

void Form1::NewObj()
{
    if (pieces::PieceSprite* s = fallingSprite()) {
        s->hide();
        s->FormOne();
    }
    const Entry& e = kEntries[static_cast<std::size_t>(nObjNext)];
    cMas = aFalling[static_cast<std::size_t>(nObjNext)]->objectName();
    nObj = nObjNext;
    nObjForm = 1;
    nUDc = 0;
    NextObj();

    pieces::PieceSprite* s = fallingSprite();
    s->move(twips::point(e.nLeft, e.nTop));
    s->show();
    nLR = 0;
    nUD = e.nUD;

    if (!GridP(0, nUD, nObjForm)) {
        // The entry place is taken: the game is over. The blocked piece is
        // hidden within this step, so it is never seen.
        s->hide();
        s->FormOne();
        Timer1.setEnabled(false);
        // A game begun under the curtain can end before that curtain is
        // down. The curtain then starts over for it, so that this game too
        // has its well reset and its button back at START; carried on, it
        // would leave the window at PAUSE with nothing running.
        if (timeEnd.isEnabled())
            nEndTick = 0;
        bGameUnderCurtain = false;
        timeEnd.setEnabled(true);
        aEndedScores.push_back(nScore);
    }
}

void Form1::oDown()
{
    if (nUD + nUDc > 1) {
        if (GridP(nLR, static_cast<std::int16_t>(nUD + nUDc - 1), nObjForm)) {
            moveFalling(0, 1);
            nUD = static_cast<std::int16_t>(nUD - 1);
            return;
        }
    }
    lock();
}

void Form1::lock()
{
    if (pieces::PieceSprite* s = fallingSprite())
        s->hide();
    ctlGrid1->vGrid(nObj, nObjForm, nLR, static_cast<std::int16_t>(nUD + nUDc));
    GridSet();
    LineCheck();
}

void Form1::Timer1_Timer()
{
    oDown();
}

} // namespace game
