// SPDX-License-Identifier: MIT
// The starting-level window: a list of the levels 0 to 15, opened modal from
// the Options menu. Only "&OK" (or Enter) takes the chosen level; closing the
// window any other way leaves util::nStartLevel as it was.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

namespace scores {

class frmLevel : public QDialog {
    Q_OBJECT
public:
    explicit frmLevel(QWidget* owner);

    // Reads the level from the selected entry's text into util::nStartLevel
    // (0 when nothing is selected) and closes.
    void cmdStart_Click();

    QListWidget* List1;
    QPushButton* cmdStart;

protected:
    // Each showing selects the entry of the current starting level, as a
    // newly opened window does.
    void showEvent(QShowEvent* event) override;

private:
    void selectStartLevel();
};

} // namespace scores
