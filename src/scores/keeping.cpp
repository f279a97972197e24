// SPDX-License-Identifier: MIT
// The merge of one window's changes into the store's values.
#include "scores/keeping.h"

#include "platform/settingsstore.h"

namespace scores {

Kept merged(const Kept& kStored, const Kept& kNow, const Changes& c, EntryRule rule)
{
    auto pick = [](const auto& now, const auto& base, const auto& stored) { return now != base ? now : stored; };
    Kept k;
    k.nStartLevel = pick(kNow.nStartLevel, c.kBase.nStartLevel, kStored.nStartLevel);
    k.bFlash = pick(kNow.bFlash, c.kBase.bFlash, kStored.bFlash);
    k.bPre = pick(kNow.bPre, c.kBase.bPre, kStored.bPre);
    k.cName = pick(kNow.cName, c.kBase.cName, kStored.cName);
    // The table the window's own clear and entries make of the one it last
    // saved. When its table is that, the store's table gets the same clear
    // and entries; a table changed in any other way is the window's whole.
    Table aOwn = c.bCleared ? clearedTable() : c.kBase.aTable;
    for (const util::ScoreEntry& e : c.aEntered)
        enterScore(aOwn, e, rule);
    if (kNow.aTable == aOwn) {
        k.aTable = c.bCleared ? clearedTable() : kStored.aTable;
        for (const util::ScoreEntry& e : c.aEntered)
            enterScore(k.aTable, e, rule);
    } else {
        k.aTable = kNow.aTable;
    }
    return k;
}

SaveResult saveMerged(platform::SettingsStore& store, const Kept& kNow, const Changes& c, EntryRule rule, int nWaitMs)
{
    SaveResult r;
    r.bLocked = store.lockForSave(kApp, nWaitMs);
    const bool bFirstGone = store.read(kApp, kStartup, QStringLiteral("First")).isEmpty();
    const Kept kStored = bFirstGone ? c.kBase : readKept(store);
    r.kWritten = merged(kStored, kNow, c, rule);
    if (bFirstGone)
        store.write(kApp, kStartup, QStringLiteral("First"), QStringLiteral("No"));
    writeKept(store, r.kWritten);
    r.bSaved = store.flush();
    store.unlock();
    return r;
}

} // namespace scores
