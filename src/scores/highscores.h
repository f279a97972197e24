// SPDX-License-Identifier: MIT
// The high-score table's rules over plain data: which rank a final score
// takes, and its entry into the table.
#pragma once

#include "scores/settings.h"

#include <cstdint>

namespace scores {

// How a build offers a score to the table.
struct EntryRule {
    bool bZeroNeverEnters; // build 1.2.1: a score of 0 is never offered
};

// The rank (1 to 4) a score takes: the first whose score it equals or beats,
// so an equal score ranks above the older entry; 0 when none, or for a 0
// that the rule keeps out.
int rankFor(const Table& aTable, std::int32_t nOffered, EntryRule rule);

// Enters the entry at its rank, moving the lower ranks down and dropping the
// old rank 4; answers the rank, 0 (and nothing changed) when it takes none.
int enterScore(Table& aTable, const util::ScoreEntry& eNew, EntryRule rule);

// The table after Clear Scores: empty names, scores 0.
Table clearedTable();

} // namespace scores
