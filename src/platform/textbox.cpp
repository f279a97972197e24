// SPDX-License-Identifier: MIT
// The length-limited text box: every way text enters it is weighed against
// the limit before QLineEdit takes it.
#include "platform/textbox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace platform {

TextBox::TextBox(const QString& cName, int nMaxLength, QWidget* parent)
    : QLineEdit(parent)
    , nMaxTyped(nMaxLength)
{
    setObjectName(cName);
    // Text dropped into the box would pass by the limit; the box takes none.
    setAcceptDrops(false);
}

bool TextBox::fits(const QString& cInsert) const
{
    return cInsert.isEmpty() || text().size() - selectedText().size() + cInsert.size() <= nMaxTyped;
}

void TextBox::keyPressEvent(QKeyEvent* event)
{
    // A key inserts text in two ways: as a paste shortcut (Ctrl+Shift+Insert
    // pastes the X11 selection), or as the text it types when that is not a
    // control character. Refusing such a key when the text would not fit
    // costs nothing where the box would not have inserted anyway.
    QString cInsert;
    if (event->matches(QKeySequence::Paste)) {
        const bool bSelection = event->key() == Qt::Key_Insert
                                && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
        cInsert = QApplication::clipboard()->text(bSelection ? QClipboard::Selection : QClipboard::Clipboard);
    } else if (!event->text().isEmpty() && event->text().at(0).category() != QChar::Other_Control) {
        cInsert = event->text();
    }
    if (!fits(cInsert)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TextBox::mouseReleaseEvent(QMouseEvent* event)
{
    // A middle click pastes the X11 selection at the caret, after dropping
    // the box's own selection.
    if (event->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
        const QString cInsert = QApplication::clipboard()->text(QClipboard::Selection);
        if (!cInsert.isEmpty() && text().size() + cInsert.size() > nMaxTyped) {
            event->accept();
            return;
        }
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TextBox::inputMethodEvent(QInputMethodEvent* event)
{
    // A committed text replaces the selection and then the range beside the
    // caret that the input method names.
    const QString& cCommit = event->commitString();
    const int nReplaced = static_cast<int>(selectedText().size()) + event->replacementLength();
    if (!cCommit.isEmpty() && text().size() - nReplaced + cCommit.size() > nMaxTyped) {
        // Drop the composition as well as the commit, so nothing half-typed
        // stays behind.
        QInputMethodEvent dropped;
        QLineEdit::inputMethodEvent(&dropped);
        event->accept();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void TextBox::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The standard menu's Paste is told by its object name where Qt gives
    // one, else by its caption, translated as QLineEdit translates it.
    const QString cPaste = QLineEdit::tr("&Paste");
    for (QAction* a : menu->actions()) {
        if (a->objectName() == QLatin1String("edit-paste") || a->text().section(QLatin1Char('\t'), 0, 0) == cPaste)
            a->setEnabled(a->isEnabled() && fits(QApplication::clipboard()->text()));
    }
    menu->popup(event->globalPos());
}

} // namespace platform
