// SPDX-License-Identifier: MIT
// Score, rows and level. Points for a lock are taken at the level before any
// change the same lock brings; the level follows the rows cleared in tens and
// is taken only where it lies above the starting level, which the level
// window may change while a game runs.
#include "game/form1.h"

#include "board/measures.h"
#include "platform/accessibility.h"
#include "scores/util.h"

#include <QLabel>

namespace game {

namespace {

constexpr std::array<int, 5> kPoints {0, 40, 100, 300, 1200}; // by rows cleared at once

} // namespace

int Form1::lSpeed(int npLevel)
{
    if (npLevel < 0 || npLevel >= static_cast<int>(board::kGravityMs.size()))
        return 0;
    return board::kGravityMs[static_cast<std::size_t>(npLevel)];
}

void Form1::SLL(std::int16_t nRows)
{
    const std::int16_t nLevelBefore = nLevel;
    std::int16_t nPoints = 0;
    if (nRows >= 1 && nRows <= 4) {
        // The points are a 16-bit quantity; at level 20 four rows give 25,200.
        nPoints = static_cast<std::int16_t>(kPoints[static_cast<std::size_t>(nRows)] * (nLevel + 1));
        nScore = static_cast<std::int32_t>(nScore + nPoints);
    }
    nLines = static_cast<std::int16_t>(nLines + nRows);
    if (nLines >= 0 && nLines <= 209) {
        const int k = nLines / 10;
        if (util::nStartLevel < k) {
            nLevel = static_cast<std::int16_t>(k);
            Timer1.setInterval(lSpeed(k));
        }
    }
    lblScore->setValue(nScore);
    lblLevel->setValue(nLevel);
    lblLines->setValue(nLines);

    // One announcement for the clear, with the level it brings, so that the
    // second does not cut the first short.
    if (nRows >= 1 && nRows <= 4) {
        QString cSaid = nRows == 1 ? QStringLiteral("1 row cleared, %1 points").arg(nPoints)
                                   : QStringLiteral("%1 rows cleared, %2 points").arg(nRows).arg(nPoints);
        if (nLevel != nLevelBefore)
            cSaid += QStringLiteral(", level %1").arg(nLevel);
        ctlAnnounce->announce(cSaid);
    }
}

} // namespace game
