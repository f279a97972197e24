// SPDX-License-Identifier: MIT
// A main window for tests: an in-memory store, a scripted piece sequence and
// helpers to read the run state and to set up boards.
#pragma once

#include "board/catalogue.h"
#include "display/ctlgrid.h"
#include "display/ctlgrid2.h"
#include "game/form1.h"
#include "game/run.h"
#include "pieces/piecesprite.h"
#include "platform/accessibility.h"
#include "platform/random.h"
#include "platform/twips.h"
#include "platform/widgets.h"
#include "scores/frmabout.h"
#include "scores/frmlevel.h"
#include "scores/frmscore.h"
#include "scores/frmscorename.h"
#include "scores/util.h"
#include "store/memorystore.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QString>
#include <memory>

namespace fixture {

// The run state as the window shows it.
inline QString runState(const game::Form1& w)
{
    const QString cCaption = w.cmdStart->text();
    const QString cTag = w.cmdStart->Tag;
    const bool bTimer = w.Timer1.isEnabled();
    if (!w.startFrame->isHidden())
        return QStringLiteral("Welcome");
    if (cCaption == QLatin1String("&START")) {
        if (cTag == QLatin1String("114") && !bTimer)
            return QStringLiteral("Paused");
        if (cTag.isEmpty())
            return w.timeEnd.isEnabled() ? QStringLiteral("Ending (reset)")
                   : bTimer              ? QStringLiteral("Odd")
                                         : QStringLiteral("Ready");
        return QStringLiteral("Odd");
    }
    if (bTimer)
        return QStringLiteral("Running");
    if (w.TimeFlash.isEnabled())
        return QStringLiteral("Clearing rows");
    if (w.timeEnd.isEnabled())
        return QStringLiteral("Ending");
    return QStringLiteral("Odd");
}

// What the tests expect of the screen, written here once by hand: a cell is
// 28 pixels square; the two shades of pieces and settled cells, light grey
// ('#' in the notation of Game::settle: the straight piece, the T, the 1 and
// the Z) and mid grey ('M': the square, the 7 and the S); the window's silver,
// the outlines' black and the dark grey of the panels beside the well.
inline constexpr int kCell = 28;
inline const QColor kLight(0xE0, 0xE0, 0xE0);
inline const QColor kMid(0x80, 0x80, 0x80);
inline const QColor kSilver(0xC0, 0xC0, 0xC0);
inline const QColor kBlack(0, 0, 0);
inline const QColor kDarkGrey(0x40, 0x40, 0x40);

inline QColor pieceColour(int nType)
{
    return nType == 2 || nType == 5 || nType == 7 ? kMid : kLight;
}

// A window on a fresh in-memory store, drawing the given piece types in turn.
struct Game {
    explicit Game(std::vector<int> aTypes = {3}, const game::Build& build = game::kBuild121)
        : rnd(platform::ScriptedRandom::ofTypes(aTypes))
    {
        util::setRandomSource(&rnd);
        w = std::make_unique<game::Form1>(build, store);
    }
    ~Game()
    {
        w.reset();
        util::setRandomSource(nullptr);
    }
    game::Form1* operator->() { return w.get(); }
    game::Form1& operator*() { return *w; }

    // Puts settled cells on the board and on the board display alike, rows
    // top first ('#' light grey, 'M' mid grey), the last string being row 1.
    void settle(const QStringList& aRows)
    {
        const int n = static_cast<int>(aRows.size());
        for (int i = 0; i < n; ++i)
            for (int c = 1; c <= 10; ++c) {
                const QChar ch = aRows[i].at(c - 1);
                if (ch == QLatin1Char('.'))
                    continue;
                w->nGrid.set(c, n - i, 2);
                w->ctlGrid1->setCell(c, n - i, {true, ch == QLatin1Char('M') ? kMid : kLight});
            }
    }

    // The board's rows nTop down to 1 in the notation of settle ('#' for any settled cell).
    QStringList boardRows(int nTop) const
    {
        QStringList a;
        for (int r = nTop; r >= 1; --r) {
            QString s;
            for (int c = 1; c <= 10; ++c)
                s += w->nGrid.at(c, r) == 2 ? QLatin1Char('#') : QLatin1Char('.');
            a << s;
        }
        return a;
    }

    // The board display's rows nTop down to 1: '#' light, 'M' mid grey, '.' hidden.
    QStringList displayRows(int nTop) const
    {
        QStringList a;
        for (int r = nTop; r >= 1; --r) {
            QString s;
            for (int c = 1; c <= 10; ++c) {
                const auto& bc = w->ctlGrid1->cell(c, r);
                s += !bc.bShown ? QLatin1Char('.') : bc.cFill == kMid ? QLatin1Char('M') : QLatin1Char('#');
            }
            a << s;
        }
        return a;
    }

    store::MemoryStore store;
    platform::ScriptedRandom rnd;
    std::unique_ptr<game::Form1> w;
};

// A small window by its class name ("frmScore", "frmScoreName", "frmLevel",
// "frmAbout"), owned by the caller and by owner's window; none for another
// name, such as the main window's "Form1".
inline std::unique_ptr<QDialog> smallWindow(const QString& cName, QWidget* owner)
{
    if (cName == QLatin1String("frmScore"))
        return std::make_unique<scores::frmScore>(true, true, owner);
    if (cName == QLatin1String("frmScoreName"))
        return std::make_unique<scores::frmScoreName>(owner);
    if (cName == QLatin1String("frmLevel"))
        return std::make_unique<scores::frmLevel>(owner);
    if (cName == QLatin1String("frmAbout"))
        return std::make_unique<scores::frmAbout>(owner);
    return nullptr;
}

} // namespace fixture
