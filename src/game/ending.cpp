// SPDX-License-Identifier: MIT
// The end of a game: a curtain of grey rows rises from the bottom of the
// well, the well is reset behind it and the curtain is taken away again from
// the bottom up; on the last tick the final score goes to the high-score
// table (the ticks are in board/measures.h).
//
// START may begin the next game while the curtain finishes: from the reset on,
// or before it after New Game. The curtain then draws and resets nothing
// more, since the well is the new game's, and only offers the score the
// ended game had when it ended, so a quick START never throws it away.
#include "game/form1.h"

#include "board/measures.h"
#include "display/ctlgrid2.h"
#include "platform/accessibility.h"
#include "scores/util.h"

#include <utility>

namespace game {

void Form1::timeEnd_Timer()
{
    nEndTick = static_cast<std::int16_t>(nEndTick + 1);
    const bool bOwnsWell = !bGameUnderCurtain;
    constexpr int kRows = board::kCurtainRows;
    if (nEndTick == board::kCurtainResetTick && bOwnsWell) {
        GameReset(ResetFor::GameOver);
        // Said as the game-over text appears, with the score of the game
        // that ended, not of one started since.
        const std::int32_t nEnded = aEndedScores.empty() ? nScore : aEndedScores.back();
        ctlAnnounce->announce(QStringLiteral("Game over, final score %1").arg(nEnded));
    }
    if (nEndTick >= 1 && nEndTick <= kRows) {
        if (bOwnsWell)
            ctlGrid21->gLine(1, nEndTick);
    } else if (nEndTick > kRows && nEndTick <= 2 * kRows) {
        if (bOwnsWell)
            ctlGrid21->gLine(2, static_cast<std::int16_t>(nEndTick - kRows));
    } else if (nEndTick == board::kCurtainTicks) {
        nEndTick = 0;
        timeEnd.setEnabled(false);
        bGameUnderCurtain = false;
        const std::vector<std::int32_t> aScoresEnded = std::exchange(aEndedScores, {});
        for (const std::int32_t nEnded : aScoresEnded) {
            util::nFinalScore = nEnded;
            MakeList();
        }
    }
}

} // namespace game
