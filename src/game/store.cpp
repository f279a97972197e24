// SPDX-License-Identifier: MIT
// Loading and saving the settings: the main window's side of the store. The
// rules for the stored texts and the merge of a save are in scores/, the
// account of the window's saves is its scores::Ledger, and the store itself
// is in store/.
//
// The store is written whenever what it holds changes (an entry, a clear, an
// option, a starting level) and once more when the window closes, so a
// process that is killed or loses its display keeps what the player saw
// recorded. The saves run on the saver's thread: the game never waits for a
// lock or a disk. A store whose file is not a file, or is far too large to be
// the game's, when the game starts is never opened: the game runs on the
// first-run values and saves nothing. One spoiled later is looked at afresh
// by every save, which fails with its cause until the store is good again.
#include "game/form1.h"

#include "platform/accessibility.h"
#include "platform/messages.h"
#include "platform/notice.h"
#include "scores/keeping.h"
#include "scores/settings.h"
#include "scores/util.h"
#include "store/settingsstore.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMetaObject>
#include <cstdio>

namespace game {

void Form1::LoadSettings()
{
    scores::Kept k = scores::firstRunValues();
    const QString cUnusable = sStore.unusable(scores::kApp);
    bStoreUnusable = !cUnusable.isEmpty();
    bool bFirstRun = false;
    if (bStoreUnusable) {
        const QString cFile = sStore.location(scores::kApp);
        platform::tellError(QStringLiteral("could not save the settings to %1: %2; the game starts with the first-run "
                                           "values and keeps nothing")
                                .arg(cFile, cUnusable));
        noticeStore(QStringLiteral("The settings and scores cannot be kept in\n%1\nbecause %2. The game starts with "
                                   "the first-run values and saves nothing.")
                        .arg(cFile, cUnusable));
    } else {
        // A first run shows the first-run values at once; the save that
        // fills the store with them follows like any other.
        bFirstRun = scores::isFirstRun(sStore);
        if (!bFirstRun)
            k = scores::readKept(sStore);
    }
    util::nStartLevel = k.nStartLevel;
    nUserFlash = k.bFlash;
    nUserPre = k.bPre;
    util::cPlayerName = k.cName;
    mnuOptionsFlash->setChecked(nUserFlash);
    mnuOptionsPre->setChecked(nUserPre);
    util::aScores = k.aTable;
    lblLevel->setValue(util::nStartLevel);
    lSaves.begin(k, bFirstRun);
    if (bFirstRun)
        SaveSettings();
}

scores::Kept Form1::keptNow() const
{
    return {util::nStartLevel, nUserFlash, nUserPre, util::cPlayerName, util::aScores};
}

void Form1::SaveSettings()
{
    if (bStoreUnusable)
        return;
    pSaver->save(lSaves.nextSave(keptNow()));
}

void Form1::saveEnded(const scores::SaveJob& job, const scores::SaveResult& r)
{
    const scores::Ledger::Ended e = lSaves.ended(job, r, keptNow(), {bBuild.bZeroNeverEnters});
    if (!e.bKnown)
        return;
    if (!e.bWritten) {
        noticeSaveFailure(r.cFailure);
        return;
    }
    util::aScores = e.aShown;
    refreshScoreWindow();
    if (e.bSaveAgain)
        SaveSettings();
}

bool Form1::isSaving() const
{
    // Until the window has taken a save's end, the saver may have dropped
    // a later one that the window must hand over again.
    return lSaves.waiting();
}

scores::Saver::End Form1::endSaving(int nBoundMs)
{
    QElapsedTimer t;
    t.start();
    pSaver->end(scores::kEndLockWaitMs);
    // The event loop has ended: the saves' ends are taken here, and one
    // may hand the window's later changes over again (an entry made after
    // the close, when the name window closed with the main one).
    for (;;) {
        const bool bIdle = pSaver->settle(nBoundMs - static_cast<int>(t.elapsed()));
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        if (!bIdle || !pSaver->busy())
            break;
    }
    bSavingEnded = true;
    return pSaver->stop();
}

scores::Saver::End Form1::finishSaving(bool bSignalled)
{
    const scores::Saver::End e = endSaving(bSignalled ? scores::kEndSignalledMs : scores::kEndClosedMs);
    // The one write without the lock, after the wait at the end: the player
    // who closed the window is told, in a box that waits for OK. One who
    // sent a signal wants the program gone; standard error has it.
    if (e.bWithoutLock && !bSignalled)
        platform::showNoticeAndWait(QStringLiteral("Kelvarin QX"),
                                    QStringLiteral("Another copy of the game held the lock on\n%1\nuntil this one "
                                                   "ended, so the settings and scores were saved without it. What "
                                                   "that copy saves next may replace them.")
                                        .arg(sStore.location(scores::kApp)));
    return e;
}

void Form1::noticeSaveFailure(const QString& cWhy)
{
    noticeStore(QStringLiteral("The settings and scores could not be saved to\n%1\nbecause %2.")
                    .arg(sStore.location(scores::kApp), cWhy));
}

void Form1::noticeStore(const QString& cText)
{
    // Once a run for each cause, and never while the game ends: a box then
    // could only hold the exit up or vanish unread.
    if (bEnding || aNoticed.contains(cText))
        return;
    aNoticed << cText;
    // Shown from the event loop, once the handler that saved has finished
    // and the window is up.
    QMetaObject::invokeMethod(
        this,
        [this, cText] {
            if (!bEnding)
                platform::showNotice(this, QStringLiteral("Kelvarin QX"), cText);
        },
        Qt::QueuedConnection);
}

} // namespace game
