// The name-entry window, opened modal when a final score reaches the table.
// It cannot be cancelled: however it closes, util::cPlayerName takes the text
// of its box, once per closing.
#pragma once

#include <QDialog>
#include <QLineEdit>

class QLabel;
class QPushButton;

namespace platform {
class FrameBox;
}

namespace scores {

// A text box into which at most nMaxTyped characters can be typed, pasted or
// composed. Unlike QLineEdit::setMaxLength, the limit never shortens a text
// the program sets: a longer stored name is shown whole, can be shortened,
// and refuses only insertions that would leave it longer than the limit.
class ctlNameBox : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int nMaxTyped = 17;

    ctlNameBox(const QString& cName, QWidget* parent);

    // Whether inserting cInsert in place of the selection keeps the text
    // within the limit.
    bool fits(const QString& cInsert) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

class frmScoreName : public QDialog {
    Q_OBJECT
public:
    explicit frmScoreName(QWidget* owner);

    platform::FrameBox* Frame2;
    QLabel* lblName1;
    ctlNameBox* Text2;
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
