// SPDX-License-Identifier: MIT
// The window's account of its saves: what it changed since the store last
// took its values, and which saves it has handed to the saver that have not
// yet ended. The window tells the ledger of each entry and clear, asks it
// for the next save, and hands it each save's end; the ledger answers with
// the table the window shows and whether the changes must go over again.
//
// Saves are numbered as they are handed over. A save carries every change
// since the last one written, so a later save holds an earlier one's
// changes: when a save is written, the saves handed over after it were
// counted from an older one, the saver drops them as older than what was
// written, and the ledger asks for one new save from the written one.
#pragma once

#include "scores/keeping.h"
#include "scores/saver.h"

#include <cstdint>
#include <vector>

namespace scores {

class Ledger {
public:
    // Starts the account from what the window read: kRead, and whether the
    // store asked for a first run.
    void begin(const Kept& kRead, bool bFirstRun);

    // The window's table changed: an entry made, or Clear Scores.
    void entered(const util::ScoreEntry& e);
    void cleared();

    // The next save of the window's values kNow, numbered and recorded.
    SaveJob nextSave(const Kept& kNow);

    // What the window does when a save has ended.
    struct Ended {
        bool bKnown = false;   // the save is one of this ledger's still waiting
        bool bWritten = false; // the store took it
        Table aShown;          // when written: the table the window shows, the store's with the window's later changes
        bool bSaveAgain = false; // when written: changes made since must be handed over again
    };
    // Takes the end r of job, with kNow the window's values now.
    Ended ended(const SaveJob& job, const SaveResult& r, const Kept& kNow, EntryRule rule);

    // True while a save handed over has not ended here.
    bool waiting() const { return !aSent.empty(); }
    // What the window changed since its last save was written.
    const Changes& sinceWritten() const { return cSince; }

private:
    // A save handed over and not yet ended: its number, its values, and how
    // many of the table's changes it carried.
    struct Sent {
        std::uint64_t nSeq;
        Kept kNow;
        int nOps;
    };
    Changes cSince;
    int nTableOps = 0; // the clears and entries counted in cSince
    int nClearOp = 0;  // which of them was the clear, 1 for the first; 0 for none
    std::vector<Sent> aSent;
    std::uint64_t nHanded = 0;  // saves handed over so far
    std::uint64_t nWritten = 0; // the last of them written
};

} // namespace scores
