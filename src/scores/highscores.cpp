// SPDX-License-Identifier: MIT
// Ranking and entering scores. The table is never sorted: an entry goes in
// at its rank, so a table the game filled stays in order.
#include "scores/highscores.h"

namespace scores {

int rankFor(const Table& aTable, std::int32_t nOffered, EntryRule rule)
{
    if (rule.bZeroNeverEnters && nOffered == 0)
        return 0;
    for (int i = 1; i <= 4; ++i)
        if (nOffered >= aTable[static_cast<std::size_t>(i)].nValue())
            return i;
    return 0;
}

int enterScore(Table& aTable, const util::ScoreEntry& eNew, EntryRule rule)
{
    const int i = rankFor(aTable, eNew.nValue(), rule);
    if (i == 0)
        return 0;
    for (int j = 4; j > i; --j)
        aTable[static_cast<std::size_t>(j)] = aTable[static_cast<std::size_t>(j - 1)];
    aTable[static_cast<std::size_t>(i)] = eNew;
    return i;
}

Table clearedTable()
{
    Table a;
    for (int k = 1; k <= 4; ++k)
        a[static_cast<std::size_t>(k)] = {QString(), QStringLiteral("0")};
    return a;
}

} // namespace scores
