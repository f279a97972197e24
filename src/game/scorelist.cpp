// SPDX-License-Identifier: MIT
// Offering a final score to the high-score table, and the table window.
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
#include "scores/highscores.h"
#include "scores/util.h"

namespace game {

void Form1::MakeList()
{
    offerScore(util::nFinalScore);
}

void Form1::offerScore(std::int32_t nOffered)
{
    const scores::EntryRule rule {bBuild.bZeroNeverEnters};
    if (bEnding || scores::rankFor(util::aScores, nOffered, rule) == 0)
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

    // The entry is saved at once, also when the window closed meanwhile
    // (the close box of the main window, or a signal, closes the name
    // window too, which records the name).
    const util::ScoreEntry eNew {util::cPlayerName, QString::number(nOffered)};
    lSaves.entered(eNew);
    if (const int i = scores::enterScore(util::aScores, eNew, rule); i != 0)
        ctlAnnounce->announce(QStringLiteral("New high score, rank %1").arg(i));
    SaveSettings();
    if (bEnding)
        return;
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

void Form1::refreshScoreWindow()
{
    if (pScore)
        pScore->UpdateList();
}

void Form1::scoresCleared()
{
    lSaves.cleared();
    SaveSettings();
}

scores::frmScore* Form1::scoreWindow() const
{
    return pScore;
}

void Form1::showScoreWindow()
{
    if (!pScore) {
        pScore = new scores::frmScore(bBuild.bBlankZeroScores, bBuild.bClearButton,
                                      bBuild.bTableOwned ? this : nullptr);
        connect(pScore, &scores::frmScore::cleared, this, &Form1::scoresCleared);
    }
    pScore->UpdateList();
    if (!pScore->isVisible())
        pScore->show();
    pScore->raise();
    pScore->activateWindow();
}

} // namespace game
