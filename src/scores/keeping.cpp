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
    r.bLocked = store.lockForSave(kApp, nWaitMs);
    if (!r.bLocked && !bWithoutLock) {
        r.bRetry = true;
        r.cFailure = QStringLiteral("another copy of the game holds the lock");
        return r;
    }
    const QString cFirst = store.read(kApp, kStartup, QStringLiteral("First"));
    const bool bFresh = cFirst.isEmpty() || (c.bSeed && isFirstRun(store));
    const Kept kStored = bFresh ? c.kBase : readKept(store);
    r.kWritten = merged(kStored, kNow, c, rule);
    if (bFresh)
        store.write(kApp, kStartup, QStringLiteral("First"), QStringLiteral("No"));
    writeKept(store, r.kWritten);
    r.bSaved = store.flush();
    if (!r.bSaved) {
        r.bRetry = store.lockLost();
        r.cFailure = store.failure();
    }
    store.unlock();
    return r;
}

} // namespace scores
