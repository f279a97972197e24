// SPDX-License-Identifier: MIT
// A one-line text box with a maximum length for what the user enters. The
// limit holds for typing, pasting, the middle-click paste, input methods and
// assistive tools, but never shortens a text the program sets. Assistive
// tools read it through platform/accessibility.cpp.
#pragma once

#include <QLineEdit>

namespace platform {

// Unlike QLineEdit::setMaxLength, which also cuts a text set by setText, the
// box shows a longer text whole, lets it be shortened, and refuses only the
// insertions that would leave the text longer than the limit.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    TextBox(const QString& cName, int nMaxLength, QWidget* parent);

    int maxTyped() const { return nMaxTyped; }
    // Whether inserting cInsert in place of the selection keeps the text
    // within the limit.
    bool fits(const QString& cInsert) const;
    // Whether inserting cInsert in place of nReplaced characters keeps the
    // text within the limit.
    bool fitsReplacing(int nReplaced, const QString& cInsert) const;
    // Where the character at nOffset is drawn, in screen coordinates; empty
    // past the end of the text.
    QRect characterRect(int nOffset) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int nMaxTyped;
};

} // namespace platform
