// SPDX-License-Identifier: MIT
// The window's account of its saves.
#include "scores/ledger.h"

#include <algorithm>

namespace scores {

void Ledger::begin(const Kept& kRead, bool bFirstRun)
{
    cSince = {kRead, false, {}, bFirstRun};
    nTableOps = nClearOp = 0;
}

void Ledger::entered(const util::ScoreEntry& e)
{
    cSince.aEntered.push_back(e);
    ++nTableOps;
}

void Ledger::cleared()
{
    // Entries made before the clear went with it.
    cSince.bCleared = true;
    cSince.aEntered.clear();
    nClearOp = ++nTableOps;
}

SaveJob Ledger::nextSave(const Kept& kNow)
{
    const SaveJob job {kNow, cSince, ++nHanded, nWritten};
    aSent.push_back({job.nSeq, job.kNow, nTableOps});
    return job;
}

Ledger::Ended Ledger::ended(const SaveJob& job, const SaveResult& r, const Kept& kNow, EntryRule rule)
{
    Ended e;
    auto it = std::find_if(aSent.begin(), aSent.end(), [&](const Sent& s) { return s.nSeq == job.nSeq; });
    if (it == aSent.end())
        return e;
    e.bKnown = true;
    const Sent sent = *it;
    // Saves handed over before this one took its place and will not end.
    aSent.erase(aSent.begin(), it + 1);
    if (!r.bSaved)
        return e;
    e.bWritten = true;
    nWritten = sent.nSeq;
    // What the window changed after it handed this save over, counted from
    // what was written.
    Changes cAfter {sent.kNow, false, {}, false};
    const int nOpsAfter = nTableOps - sent.nOps;
    if (nClearOp > sent.nOps) {
        cAfter.bCleared = true;
        cAfter.aEntered = cSince.aEntered;
    } else {
        cAfter.aEntered.assign(cSince.aEntered.end() - nOpsAfter, cSince.aEntered.end());
    }
    // The window shows the merged table, with its own later changes in it:
    // another copy's entries appear there. Its options, level and name stay
    // as its player set them.
    e.aShown = merged(r.kWritten, kNow, cAfter, rule).aTable;
    cSince = cAfter;
    cSince.kBase.aTable = r.kWritten.aTable;
    nClearOp = cAfter.bCleared ? nClearOp - sent.nOps : 0;
    nTableOps = nOpsAfter;
    // Saves handed over after this one were counted from the save before
    // it; the saver drops them, and the changes go over again from here.
    if (nHanded > sent.nSeq) {
        aSent.clear();
        e.bSaveAgain = true;
    }
    return e;
}

} // namespace scores
