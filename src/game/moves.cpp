// SPDX-License-Identifier: MIT
// The player's moves and turns, and the board queries they use.
//
// Every move is decided on the board and then mirrored on the sprite. The
// left move computes its margin and its collision test together, so it may
// test column 0 at the left wall; column 0 always reads as free.
#include "game/form1.h"

#include "board/piece.h"
#include "game/keytable.h"
#include "pieces/piecesprite.h"
#include "platform/widgets.h"

#include <QPushButton>

namespace game {

bool Form1::Form_KeyDown(int nKeyCode)
{
    const KeyRule* k = keyRule(nKeyCode);
    if (!k)
        return false;
    switch (k->act) {
    case KeyAct::Left: oLeft(); break;
    case KeyAct::Right: oRight(); break;
    case KeyAct::Turn: ButA(); break;
    case KeyAct::Down:
        // Only the down keys depend on the game running.
        if (Timer1.isEnabled())
            oDown();
        break;
    case KeyAct::Start:
        // Enter clicks the START/PAUSE button, wherever the focus is.
        cmdStart->click();
        break;
    default: return false;
    }
    return true;
}

void Form1::oLeft()
{
    const auto n = static_cast<std::int16_t>(nLR - 1);
    const auto b = static_cast<std::int16_t>(nUD + nUDc);
    const int m = ObjLeft(n);
    const bool g = GridP(n, b, nObjForm);
    if (m != -1 && g) {
        moveFalling(-1, 0);
        nLR = n;
    }
}

void Form1::oRight()
{
    const auto n = static_cast<std::int16_t>(nLR + 1);
    const auto b = static_cast<std::int16_t>(nUD + nUDc);
    if (ObjRight(n) == -1)
        return;
    if (GridP(n, b, nObjForm)) {
        moveFalling(1, 0);
        nLR = n;
    }
}

void Form1::ButA()
{
    const std::int16_t nOldForm = nObjForm;
    const std::int16_t nOldUDc = nUDc;
    if (board::formCount(nObj) > 1) {
        nObjForm = static_cast<std::int16_t>(board::nextForm(nObj, nObjForm));
        nUDc = static_cast<std::int16_t>(board::formUDc(nObj, nObjForm));
    }
    const bool bAllowed = ObjLeft(nLR) != -1 && ObjRight(nLR) != -1 && ObjRight(nLR) != -2 && nUD + nUDc != 0
                          && GridP(nLR, static_cast<std::int16_t>(nUD + nUDc), nObjForm);
    if (bAllowed) {
        if (pieces::PieceSprite* s = fallingSprite())
            s->ButA();
    } else {
        nObjForm = nOldForm;
        nUDc = nOldUDc;
    }
}

bool Form1::GridP(std::int16_t nLRp, std::int16_t nUDP, std::int16_t nObjFormP) const
{
    return board::fits(nGrid, nObj, nObjFormP, nLRp, nUDP);
}

std::int16_t Form1::ObjLeft(std::int16_t n) const
{
    return static_cast<std::int16_t>(board::leftMargin(nObj, nObjForm, n));
}

std::int16_t Form1::ObjRight(std::int16_t n) const
{
    return static_cast<std::int16_t>(board::rightMargin(nObj, nObjForm, n));
}

void Form1::GridSet()
{
    board::place(nGrid, nObj, nObjForm, nLR, static_cast<std::int16_t>(nUD + nUDc));
}

} // namespace game
