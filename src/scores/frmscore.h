// SPDX-License-Identifier: MIT
// The high-score table window: four ranks of name and score on a silver
// panel, shown modeless beside the main window.
//
// Label arrays run by rank, 1 (best) to 4; entry 0 is unused, as in
// util::aScores.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace platform {
class FrameBox;
}

namespace scores {

class frmScore : public QDialog {
    Q_OBJECT
public:
    // bBlankZero: a score of 0 or less shows blank (build 1.2.1); otherwise
    // every score shows as stored. bClearButton: the window offers
    // "&Clear Scores" (build 1.2.1). owner may be nullptr: the window then
    // stands free.
    frmScore(bool bBlankZero, bool bClearButton, QWidget* owner);

    // Copies util::aScores into the labels, and tells assistive tools each
    // row as one text and how many entries the table holds.
    void UpdateList();
    // The text a row k (1 to 4) is read as: its rank and what it shows.
    QString rowText(int k) const;
    // Asks whether to empty the table and empties it on Yes. Without the
    // "&Clear Scores" button there is no clear operation and this does nothing.
    void clearScoresCommand_Click();

    QPushButton* clearScoresCommand = nullptr; // nullptr without the button
    platform::FrameBox* Frame3;
    QLabel* lblScoreb;
    platform::FrameBox* Frame2;
    QLabel* lblName[5] {};  // lblName1 ... lblName4
    QLabel* lblScore[5] {}; // lblScore1 ... lblScore4
    QPushButton* cmdStart;

signals:
    // The table was emptied by Clear Scores.
    void cleared();

protected:
    // Every showing reads the table afresh, so a window made before the table
    // was loaded never shows stale rows.
    void showEvent(QShowEvent* event) override;

private:
    bool bBlankZero;
};

} // namespace scores
