// SPDX-License-Identifier: MIT
// What the game keeps in the settings store, and the rules that turn the
// store's texts into values and back. Plain data: no window is needed.
//
// An edited store may hold values the game cannot use. They are read by one
// rule: a missing or non-numeric "Level" is 0 and a level outside 0-20 is
// brought to the nearer end; "Flash" or "Pre" other than "True" or "False" is
// True, the first-run value; a score is kept as its text and counts by the
// rule of util::scoreValue; a name is kept as it is.
#pragma once

#include "scores/util.h"

#include <QString>
#include <array>
#include <cstdint>

namespace store {
class Reader;
class Values;
} // namespace store

namespace scores {

inline const QString kApp = QStringLiteral("Kelvarin_QX1");
inline const QString kStartup = QStringLiteral("Startup");
inline const QString kList = QStringLiteral("List");
// The key in kStartup that tells a first run: empty or "Yes" asks for one.
inline const QString kFirst = QStringLiteral("First");

// The high-score table, ranks 1 (best) to 4; entry 0 unused.
using Table = std::array<util::ScoreEntry, 5>;

// Every value the game keeps, as the game holds it.
struct Kept {
    std::int16_t nStartLevel = 0;
    bool bFlash = true;
    bool bPre = true;
    QString cName;
    Table aTable;
    bool operator==(const Kept&) const = default;
};

// The starting level a stored text gives: a whole number, with an optional
// sign, brought into 0-20; anything else is 0.
std::int16_t levelOf(const QString& cText);
// An option a stored text gives: only "False" is off.
bool optionOf(const QString& cText);
// The stored text of an option.
QString optionText(bool bOn);

// The values a first run starts with.
Kept firstRunValues();

// Whether the store asks for a first run: "First" empty or exactly "Yes".
bool isFirstRun(store::Reader& store);
// Every kept value as the store holds it now, read by the rule above.
Kept readKept(store::Reader& store);
// Writes every kept value except "First", in the store's order: Level,
// Flash, Pre, Name, N1-N4, S1-S4. A score is written as its text.
void writeKept(store::Values& store, const Kept& k);

} // namespace scores
