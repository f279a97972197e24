// Offering a final score to the high-score table.
//
// The game runs on behind the name-entry window, so a second game may end
// while the first one's name is still being typed. The rank is therefore
// found after the name is entered, and a score that arrives meanwhile waits
// until the open entry has closed: the table stays in order and no
// qualifying score is lost.
#include "game/form1.h"

#include "platform/accessibility.h"
#include "scores/frmscore.h"
#include "scores/frmscorename.h"
#include "scores/util.h"

#include <algorithm>

namespace game {

namespace {

// The first rank (1 to 4) whose score the offered one equals or beats, so an
// equal score ranks above the older entry; 0 when none.
int rankFor(std::int32_t nOffered)
{
    for (int i = 1; i <= 4; ++i)
        if (nOffered >= util::aScores[static_cast<std::size_t>(i)].nValue())
            return i;
    return 0;
}

} // namespace

void Form1::MakeList()
{
    offerScore(util::nFinalScore);
}

void Form1::offerScore(std::int32_t nOffered)
{
    if (bBuild.bZeroNeverEnters && nOffered == 0)
        return;
    if (rankFor(nOffered) == 0)
        return;
    if (bNameEntryOpen) {
        aPendingScores.push_back(nOffered);
        return;
    }

    bNameEntryOpen = true;
    {
        scores::frmScoreName wName(this);
        wName.exec();
    }
    bNameEntryOpen = false;

    if (const int i = rankFor(nOffered); i != 0) {
        for (int j = 4; j > i; --j)
            util::aScores[static_cast<std::size_t>(j)] = util::aScores[static_cast<std::size_t>(j - 1)];
        util::aScores[static_cast<std::size_t>(i)] = {util::cPlayerName, QString::number(nOffered)};
        platform::announce(wClient, QStringLiteral("New high score, rank %1").arg(i));
    }
    showScoreWindow();

    if (!aPendingScores.empty()) {
        const std::int32_t nNext = aPendingScores.front();
        aPendingScores.erase(aPendingScores.begin());
        offerScore(nNext);
    }
}

void Form1::mnuViewScorelist_Click()
{
    showScoreWindow();
}

void Form1::showScoreWindow()
{
    if (!pScore)
        pScore = new scores::frmScore(bBuild.bBlankZeroScores, bBuild.bClearButton, bBuild.bTableOwned ? this : nullptr);
    pScore->UpdateList();
    if (!pScore->isVisible())
        pScore->show();
    pScore->raise();
    pScore->activateWindow();
}

} // namespace game
