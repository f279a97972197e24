// SPDX-License-Identifier: MIT
// The rules of the Options menu and the starting-level window over plain
// data: what switching the preview shows, and how a level entry reads.
#pragma once

#include <QString>
#include <cstdint>

namespace scores {

// The preview sprite (piece type 1 to 7) to show once the preview's tick is
// nTicked, with nObjNext the next piece; 0 hides every preview. Switched on
// before the first piece there is nothing to show.
int previewAfterSwitch(bool bTicked, int nObjNext);

// The levels the starting-level window offers.
inline constexpr int kLowestStart = 0;
inline constexpr int kHighestStart = 15;

// The text of the level window's entry for a level: "LEVEL  n", the word
// and two spaces before the digits.
QString levelEntry(int nLevel);
// The level an entry's text gives: its last two characters without the
// blanks around them, read as a number; an empty text (nothing chosen) is 0.
std::int16_t levelOfEntry(const QString& cEntry);

} // namespace scores
