// SPDX-License-Identifier: MIT
// The name-entry window, opened modal when a final score reaches the table.
// It cannot be cancelled: however it closes, util::cPlayerName takes the text
// of its box, once per closing.
#pragma once

#include "platform/textbox.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace platform {
class FrameBox;
}

namespace scores {

class frmScoreName : public QDialog {
    Q_OBJECT
public:
    // The most characters a name can be typed with; a longer stored name is
    // still offered whole.
    static constexpr int nNameLength = 17;

    explicit frmScoreName(QWidget* owner);

    platform::FrameBox* Frame2;
    QLabel* lblName1;
    platform::TextBox* Text2;
    QPushButton* cmdStart;

    // Records the box's text in util::cPlayerName and closes. OK, Enter,
    // Escape and the close box all end here.
    void done(int nResult) override;

protected:
    bool event(QEvent* event) override;
    // Each showing offers util::cPlayerName afresh, with the caret at the
    // start, as a newly opened window does.
    void showEvent(QShowEvent* event) override;

private:
    void offerName();
};

} // namespace scores
