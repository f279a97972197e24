// SPDX-License-Identifier: MIT
// The high-score table window: its layout, the copying of the table into the
// labels, and the clearing of the table.
#include "scores/frmscore.h"

#include "platform/colours.h"
#include "platform/widgets.h"
#include "scores/dialogframe.h"
#include "scores/highscores.h"
#include "scores/util.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <array>

namespace scores {

namespace {

// Tops of the name and score rows inside Frame2, by rank. The scores sit a
// little lower than the names; the first name row is taller than the others.
constexpr std::array<int, 5> kNameTop {0, 495, 945, 1425, 1905};
constexpr std::array<int, 5> kScoreTop {0, 510, 960, 1440, 1920};

} // namespace

frmScore::frmScore(bool bBlankZeroScores, bool bClearButton, QWidget* owner)
    : QDialog(owner)
    , bBlankZero(bBlankZeroScores)
{
    platform::setupFixedDialog(this, QStringLiteral("frmScore"), QStringLiteral("High Scores"), 6750, 4290);
    paintBlack(this);

    // OK comes first in the tab order and holds the focus when the window
    // opens, so Enter closes the table rather than asking to clear it.
    cmdStart = makeButton(QStringLiteral("cmdStart"), QStringLiteral("&OK"), 9.75, twips::rect(4230, 3585, 1920, 510),
                          this);
    platform::showWhole(this, cmdStart);
    cmdStart->setDefault(true);
    connect(cmdStart, &QPushButton::clicked, this, &QDialog::accept);

    if (bClearButton) {
        clearScoresCommand = makeButton(QStringLiteral("clearScoresCommand"), QStringLiteral("&Clear Scores"), 8.25,
                                        twips::rect(5130, 135, 1365, 375), this);
        connect(clearScoresCommand, &QPushButton::clicked, this, &frmScore::clearScoresCommand_Click);
    }

    Frame2 = new platform::FrameBox(QStringLiteral("Frame2"), colours::kSilver, this);
    Frame2->setGeometry(twips::rect(240, 630, 6240, 2715));
    for (int k = 1; k <= 4; ++k) {
        const auto i = static_cast<std::size_t>(k);
        lblName[k] = platform::makeLabel(QStringLiteral("lblName%1").arg(k), QString(), 15.75,
                                         Qt::AlignLeft | Qt::AlignTop, Frame2);
        lblName[k]->setGeometry(twips::rect(150, kNameTop[i], 4425, k == 1 ? 495 : 435));
        lblScore[k] = platform::makeLabel(QStringLiteral("lblScore%1").arg(k), QString(), 15.75,
                                          Qt::AlignRight | Qt::AlignTop, Frame2);
        lblScore[k]->setGeometry(twips::rect(4650, kScoreTop[i], 1425, 435));
        // The row reads whole from its name label: the score is in its text.
        platform::setSeen(lblScore[k], platform::Seen::Not);
    }

    // The title badge overlaps the top edge of the table panel and stands in
    // front of it.
    Frame3 = new platform::FrameBox(QStringLiteral("Frame3"), colours::kSilver, this);
    Frame3->setGeometry(twips::rect(480, 285, 2670, 645));
    lblScoreb = platform::makeLabel(QStringLiteral("lblScoreb"), QStringLiteral("HIGH SCORES"), 14.25,
                                    Qt::AlignLeft | Qt::AlignTop, Frame3);
    lblScoreb->setGeometry(twips::rect(195, 180, 2325, 330));

    if (clearScoresCommand)
        QWidget::setTabOrder(cmdStart, clearScoresCommand);
    cmdStart->setFocus();

    UpdateList();
}

void frmScore::UpdateList()
{
    int nEntries = 0;
    for (int k = 1; k <= 4; ++k) {
        const util::ScoreEntry& e = util::aScores[static_cast<std::size_t>(k)];
        lblName[k]->setText(e.cName);
        lblScore[k]->setText(!bBlankZero || e.nValue() > 0 ? e.cScore : QString());
        lblName[k]->setAccessibleName(rowText(k));
        nEntries += e.cName.isEmpty() && e.nValue() == 0 ? 0 : 1;
    }
    setAccessibleDescription(nEntries == 0   ? QStringLiteral("No entries")
                             : nEntries == 1 ? QStringLiteral("1 entry")
                                             : QStringLiteral("%1 entries").arg(nEntries));
}

QString frmScore::rowText(int k) const
{
    // What the row shows, after its rank: "1. Vesk, 25243", with a blank
    // name or score said as such ("2. Iba, no score"), and "3. No entry"
    // for a row that shows nothing. Every row is at least three words: a
    // screen reader reading a window as it opens passes over shorter texts.
    const QString& cName = lblName[k]->text();
    const QString& cScore = lblScore[k]->text();
    if (cName.isEmpty() && cScore.isEmpty())
        return QStringLiteral("%1. No entry").arg(k);
    return QStringLiteral("%1. %2, %3")
        .arg(k)
        .arg(cName.isEmpty() ? QStringLiteral("no name") : cName,
             cScore.isEmpty() ? QStringLiteral("no score") : cScore);
}

void frmScore::clearScoresCommand_Click()
{
    if (!clearScoresCommand)
        return;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Kelvarin QX"), QStringLiteral("Clear high scores list?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes)
        return;
    util::aScores = clearedTable();
    UpdateList();
    emit cleared();
}

void frmScore::showEvent(QShowEvent* event)
{
    UpdateList();
    QDialog::showEvent(event);
}

} // namespace scores
