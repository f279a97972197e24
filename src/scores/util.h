// SPDX-License-Identifier: MIT
// Program-wide values that the main window shares with the small windows:
// the starting level, the player name, the last final score and the
// high-score table, and the one seam through which the game draws chance.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace platform {
class RandomSource;
}

namespace util {

// One rank of the high-score table. The score is kept as text: a score read
// from the store is shown and written back exactly as stored, and one entered
// in play is held as its decimal digits.
struct ScoreEntry {
    QString cName;
    QString cScore;
    // The number the score spells when it is digits only, digits beyond
    // 2,147,483,647 counting as 2,147,483,647; anything else counts as 0.
    std::int32_t nValue() const;
    bool operator==(const ScoreEntry&) const = default;
};

// The value of a text of decimal digits alone, capped at nCap (at most
// 2^40); nothing for an empty text or one that holds anything else.
std::optional<std::int64_t> digitsValue(const QString& cText, std::int64_t nCap);

// Reads text as a whole score by the rule of ScoreEntry::nValue.
std::int32_t scoreValue(const QString& cText);

inline std::int16_t nStartLevel = 0; // 0 to 20 after loading; the level window offers 0 to 15
inline QString cPlayerName;
inline std::int32_t nFinalScore = 0;
inline std::array<ScoreEntry, 5> aScores; // ranks 1 (best) to 4; entry 0 unused

// A uniform number r, 0 <= r < 1, from the current random source.
double Rnd();
// Points the seam at another source (a scripted one in tests); nullptr puts
// back the system's.
void setRandomSource(platform::RandomSource* source);

} // namespace util
