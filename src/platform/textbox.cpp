// SPDX-License-Identifier: MIT
// The length-limited text box: every way text enters it is weighed against
// the limit before QLineEdit takes it.
#include "platform/textbox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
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
    return fitsReplacing(static_cast<int>(selectedText().size()), cInsert);
}

bool TextBox::fitsReplacing(int nReplaced, const QString& cInsert) const
{
    return cInsert.isEmpty() || text().size() - nReplaced + cInsert.size() <= nMaxTyped;
}

QRect TextBox::characterRect(int nOffset) const
{
    const QString cShown = displayText();
    if (nOffset < 0 || nOffset >= cShown.size())
        return {};
    // The caret's rectangle places the text, scrolled as it is; the
    // character lies as far from the caret as the text between them is wide.
    const QFontMetrics fm(font());
    const QRect rCaret = cursorRect();
    const int nX = rCaret.center().x() - fm.horizontalAdvance(cShown.left(cursorPosition()))
                   + fm.horizontalAdvance(cShown.left(nOffset));
    const QRect r(nX, rCaret.center().y() - fm.height() / 2, fm.horizontalAdvance(cShown.at(nOffset)), fm.height());
    return r.translated(mapToGlobal(QPoint(0, 0)));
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
    if (!fitsReplacing(nReplaced, cCommit)) {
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
