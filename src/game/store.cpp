// SPDX-License-Identifier: MIT
// Loading and saving the settings: the main window's side of the store. The
// rules for the stored texts and the merge of a save are in scores/.
//
// The store is written whenever what it holds changes (an entry, a clear, an
// option, a starting level) and once more when the window closes, so a
// process that is killed or loses its display keeps what the player saw
// recorded. A store whose file is not a file is never opened: the game runs
// on the first-run values and saves nothing.
#include "game/form1.h"

#include "platform/accessibility.h"
#include "platform/notice.h"
#include "platform/settingsstore.h"
#include "scores/keeping.h"
#include "scores/settings.h"
#include "scores/util.h"

#include <QAction>
#include <QLabel>
#include <QMetaObject>
#include <cstdio>

namespace game {

void Form1::LoadSettings()
{
    scores::Kept k = scores::firstRunValues();
    const QString cUnusable = sStore.unusable(scores::kApp);
    bStoreUnusable = !cUnusable.isEmpty();
    if (bStoreUnusable) {
        const QString cFile = sStore.location(scores::kApp);
        std::fprintf(stderr, "kelvarin: could not save the settings to %s: %s; the game starts with the first-run values and keeps nothing\n",
                     qPrintable(cFile), qPrintable(cUnusable));
        noticeStore(QStringLiteral("The settings and scores cannot be kept in\n%1\nbecause %2. The game starts with "
                                   "the first-run values and saves nothing.")
                        .arg(cFile, cUnusable));
    } else {
        if (scores::isFirstRun(sStore)) {
            sStore.lockForSave(scores::kApp, scores::kLockWaitMs);
            scores::seedIfFirstRun(sStore);
            if (!sStore.flush())
                noticeSaveFailure();
            sStore.unlock();
        }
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
    chSinceSave = {k, false, {}};
}

scores::Kept Form1::keptNow() const
{
    return {util::nStartLevel, nUserFlash, nUserPre, util::cPlayerName, util::aScores};
}

void Form1::SaveSettings()
{
    if (bStoreUnusable)
        return;
    const scores::Kept kNow = keptNow();
    const scores::SaveResult r = scores::saveMerged(sStore, kNow, chSinceSave, {bBuild.bZeroNeverEnters});
    // The window shows the merged table: another copy's entries appear in
    // it. Its options, level and name stay as its player set them.
    util::aScores = r.kWritten.aTable;
    if (r.bSaved) {
        chSinceSave = {kNow, false, {}};
        chSinceSave.kBase.aTable = r.kWritten.aTable;
    } else {
        noticeSaveFailure();
    }
    refreshScoreWindow();
}

void Form1::noticeSaveFailure()
{
    noticeStore(QStringLiteral("The settings and scores could not be saved to\n%1\nbecause %2.")
                    .arg(sStore.location(scores::kApp), sStore.failure()));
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
