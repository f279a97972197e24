// SPDX-License-Identifier: MIT
// The merge of one window's changes into the store's values.
#include "scores/keeping.h"

#include "store/settingsstore.h"

namespace scores {

Kept merged(const Kept& kStored, const Kept& kNow, const Changes& c, EntryRule rule)
{
    auto pick = [](const auto& now, const auto& base, const auto& stored) { return now != base ? now : stored; };
    Kept k;
    k.nStartLevel = pick(kNow.nStartLevel, c.kBase.nStartLevel, kStored.nStartLevel);
    k.bFlash = pick(kNow.bFlash, c.kBase.bFlash, kStored.bFlash);
    k.bPre = pick(kNow.bPre, c.kBase.bPre, kStored.bPre);
    k.cName = pick(kNow.cName, c.kBase.cName, kStored.cName);
    // The window's own clear and entries, made over a table. When the
    // window's table is what they make of the one it last saved, the store's
    // table gets the same; a table changed in any other way is the window's
    // whole.
    auto replay = [&](Table a) {
        if (c.bCleared)
            a = clearedTable();
        for (const util::ScoreEntry& e : c.aEntered)
            enterScore(a, e, rule);
        return a;
    };
    k.aTable = kNow.aTable == replay(c.kBase.aTable) ? replay(kStored.aTable) : kNow.aTable;
    return k;
}

SaveResult saveMerged(store::SettingsStore& store, const Kept& kNow, const Changes& c, EntryRule rule, int nWaitMs,
                      bool bWithoutLock)
{
    SaveResult r;
    const std::unique_ptr<store::Save> pSave = store.beginSave(
        kApp, nWaitMs, bWithoutLock ? store::SettingsStore::Lock::IfFree : store::SettingsStore::Lock::Needed);
    if (!pSave) {
        r.bLocked = false;
        r.bRetry = true;
        r.cFailure = QStringLiteral("another copy of the game holds the lock");
        return r;
    }
    r.bLocked = pSave->locked();
    // A commit that finds another copy's file where the one it read was
    // merges with that file and goes in again; each round needs another
    // copy's write in between, so a few are plenty.
    for (int nRound = 0; nRound < kMergeRounds; ++nRound) {
        const QString cFirst = pSave->read(kApp, kStartup, kFirst);
        const bool bFresh = cFirst.isEmpty() || (c.bSeed && isFirstRun(*pSave));
        const Kept kStored = bFresh ? c.kBase : readKept(*pSave);
        r.kWritten = merged(kStored, kNow, c, rule);
        if (bFresh)
            pSave->write(kApp, kStartup, kFirst, QStringLiteral("No"));
        writeKept(*pSave, r.kWritten);
        switch (pSave->commit()) {
        case store::Save::Commit::Written: r.bSaved = true; return r;
        case store::Save::Commit::Displaced: continue;
        case store::Save::Commit::Lost:
            r.bRetry = true;
            r.cFailure = pSave->failure();
            return r;
        case store::Save::Commit::Failed: r.cFailure = pSave->failure(); return r;
        }
    }
    // Other copies wrote between every round: the save begins again.
    r.bRetry = true;
    r.cFailure = QStringLiteral("other copies of the game wrote the store during each of its merges");
    return r;
}

} // namespace scores
