// The name-entry window and its length-limited box.
#include "scores/frmscorename.h"

#include "platform/colours.h"
#include "platform/widgets.h"
#include "scores/dialogframe.h"
#include "scores/util.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

namespace scores {

ctlNameBox::ctlNameBox(const QString& cName, QWidget* parent)
    : QLineEdit(parent)
{
    setObjectName(cName);
    // Text dropped into the box would pass by the limit; the box takes none.
    setAcceptDrops(false);
}

bool ctlNameBox::fits(const QString& cInsert) const
{
    return cInsert.isEmpty() || text().size() - selectedText().size() + cInsert.size() <= nMaxTyped;
}

void ctlNameBox::keyPressEvent(QKeyEvent* event)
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

void ctlNameBox::mouseReleaseEvent(QMouseEvent* event)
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

void ctlNameBox::inputMethodEvent(QInputMethodEvent* event)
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

void ctlNameBox::contextMenuEvent(QContextMenuEvent* event)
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

frmScoreName::frmScoreName(QWidget* owner)
    : QDialog(owner)
{
    setupWindow(this, QStringLiteral("frmScoreName"), QStringLiteral("Kelvarin QX"), 5325, 3075);
    paintBlack(this);

    Frame2 = new platform::FrameBox(QStringLiteral("Frame2"), colours::kSilver, this);
    Frame2->setGeometry(twips::rect(210, 240, 4920, 1950));

    lblName1 = makeLabel(QStringLiteral("lblName1"),
                         QStringLiteral(" You made the high score list!  Please enter your name:"), 14.25,
                         Qt::AlignLeft | Qt::AlignTop, Frame2);
    lblName1->setWordWrap(true);
    lblName1->setGeometry(twips::rect(75, 240, 4680, 960));

    Text2 = new ctlNameBox(QStringLiteral("Text2"), Frame2);
    Text2->setFont(fonts::arialBlack(14.25));
    Text2->setGeometry(twips::rect(210, 1215, 4395, 495));
    Text2->setAccessibleName(QStringLiteral("Your name"));

    cmdStart = makeButton(QStringLiteral("cmdStart"), QStringLiteral("&OK"), 9.75, twips::rect(2955, 2415, 1920, 510),
                          this);
    showWhole(this, cmdStart);
    cmdStart->setDefault(true);
    connect(cmdStart, &QPushButton::clicked, this, &QDialog::accept);

    offerName();
}

void frmScoreName::offerName()
{
    Text2->setText(util::cPlayerName);
    Text2->setCursorPosition(0);
}

void frmScoreName::done(int nResult)
{
    // Only a closing records: done() on a window already closed leaves the
    // name alone.
    if (isVisible())
        util::cPlayerName = Text2->text();
    QDialog::done(nResult);
}

bool frmScoreName::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        // The selection runs from the caret over the length of the whole
        // text, so it reaches the end; with a selection, its start counts as
        // the caret. On the first activation the caret is at the start and
        // the whole offered name is selected.
        Text2->setFocus(Qt::ActiveWindowFocusReason);
        const int nCaret = Text2->hasSelectedText() ? Text2->selectionStart() : Text2->cursorPosition();
        Text2->setSelection(nCaret, static_cast<int>(Text2->text().size()));
    }
    return QDialog::event(event);
}

void frmScoreName::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        offerName();
    QDialog::showEvent(event);
}

} // namespace scores
