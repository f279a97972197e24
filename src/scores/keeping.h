// SPDX-License-Identifier: MIT
// Saving what one copy of the game changed without losing what another copy
// saved meanwhile: each save reads the store under its lock and merges.
//
// The table on the store keeps its entries, and this window's new entries
// are entered into it by the build's rule (after emptying it, when this
// window cleared its table); each other value is this window's where this
// window changed it since its last save, the store's otherwise.
#pragma once

#include "scores/highscores.h"
#include "scores/settings.h"

#include <vector>

namespace store {
class SettingsStore;
}

namespace scores {

// What one window did to the kept values since it last read or wrote them.
struct Changes {
    Kept kBase;                             // its values at that moment
    bool bCleared = false;                  // Clear Scores was chosen since
    std::vector<util::ScoreEntry> aEntered; // entries made since (after the clear), in order
    // The store asked for a first run when the window read it, and no save
    // has filled it since: if it still asks, it is filled afresh.
    bool bSeed = false;
};

// The values to write over kStored (what the store holds now) for a window
// that holds kNow after the changes c.
Kept merged(const Kept& kStored, const Kept& kNow, const Changes& c, EntryRule rule);

struct SaveResult {
    bool bSaved = false; // the store took the values
    bool bLocked = true; // the save had the store's lock; without it nothing is written unless asked
    bool bRetry = false; // nothing was written and the save must be tried again (lock busy or taken over)
    Kept kWritten;       // what was written
    QString cFailure;    // why the store did not take them, when it did not
};

// How many times one save merges again with a file another copy put in
// while it merged.
inline constexpr int kMergeRounds = 8;

// One save: the lock (at most nWaitMs), the store's values now, the merge,
// the write, and the merge again while the write finds that another copy
// wrote meanwhile (a copy that had its lock taken over, or wrote at its end
// without it): a save never replaces what it has not merged. Without the
// lock nothing is written (bRetry), unless bWithoutLock: then the save
// merges and writes all the same. A store that no longer holds "First"
// (removed or emptied since it was read), or still asks for a first run
// when c.bSeed says the window began with one, is taken to hold kBase, and
// gets "First" = "No", so that the next start does not take it for a first
// run.
SaveResult saveMerged(store::SettingsStore& store, const Kept& kNow, const Changes& c, EntryRule rule, int nWaitMs = 0,
                      bool bWithoutLock = false);

} // namespace scores
