// SPDX-License-Identifier: MIT
// The name-entry window.
#include "scores/frmscorename.h"

#include "platform/colours.h"
#include "platform/widgets.h"
#include "scores/dialogframe.h"
#include "scores/util.h"

#include <QPushButton>
#include <QShowEvent>

namespace scores {

frmScoreName::frmScoreName(QWidget* owner)
    : QDialog(owner)
{
    platform::setupFixedDialog(this, QStringLiteral("frmScoreName"), QStringLiteral("Kelvarin QX"), 5325, 3075);
    paintBlack(this);

    Frame2 = new platform::FrameBox(QStringLiteral("Frame2"), colours::kSilver, this);
    Frame2->setGeometry(twips::rect(210, 240, 4920, 1950));

    lblName1 = platform::makeLabel(QStringLiteral("lblName1"),
                                   QStringLiteral(" You made the high score list!  Please enter your name:"), 14.25,
                                   Qt::AlignLeft | Qt::AlignTop, Frame2);
    lblName1->setWordWrap(true);
    lblName1->setGeometry(twips::rect(75, 240, 4680, 960));

    Text2 = new platform::TextBox(QStringLiteral("Text2"), nNameLength, Frame2);
    Text2->setFont(fonts::arialBlack(14.25));
    Text2->setGeometry(twips::rect(210, 1215, 4395, 495));
    Text2->setAccessibleName(QStringLiteral("Your name"));

    cmdStart = makeButton(QStringLiteral("cmdStart"), QStringLiteral("&OK"), 9.75, twips::rect(2955, 2415, 1920, 510),
                          this);
    platform::showWhole(this, cmdStart);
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
