// SPDX-License-Identifier: MIT
// The starting-level window. An entry reads "LEVEL  n", the word and two
// spaces before the digits; the level is read back from the entry's text.
#include "scores/frmlevel.h"

#include "scores/dialogframe.h"
#include "scores/options.h"
#include "scores/util.h"

#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>

namespace scores {

frmLevel::frmLevel(QWidget* owner)
    : QDialog(owner)
{
    platform::setupFixedDialog(this, QStringLiteral("frmLevel"), QStringLiteral("Starting Level..."), 3420, 3465);
    paintBlack(this);

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setFont(fonts::arialBlack(8.25));
    List1->setGeometry(twips::rect(300, 240, 2820, 2310));
    List1->setAccessibleName(QStringLiteral("Starting level"));
    for (int n = kLowestStart; n <= kHighestStart; ++n) {
        List1->addItem(levelEntry(n));
        // Read with one space, as a screen reader would say it anyway.
        List1->item(List1->count() - 1)->setData(Qt::AccessibleTextRole, levelEntry(n).simplified());
    }

    cmdStart = makeButton(QStringLiteral("cmdStart"), QStringLiteral("&OK"), 9.75, twips::rect(270, 2760, 2880, 510),
                          this);
    platform::showWhole(this, cmdStart);
    cmdStart->setDefault(true);
    connect(cmdStart, &QPushButton::clicked, this, &frmLevel::cmdStart_Click);

    // Nothing is connected to the list's activation: a double click on an
    // entry selects it and no more.
    selectStartLevel();
}

void frmLevel::selectStartLevel()
{
    const QList<QListWidgetItem*> found = List1->findItems(levelEntry(util::nStartLevel), Qt::MatchExactly);
    if (found.isEmpty()) {
        List1->clearSelection();
        List1->setCurrentItem(nullptr);
    } else {
        List1->setCurrentItem(found.front());
        List1->scrollToItem(found.front());
    }
}

void frmLevel::cmdStart_Click()
{
    const QList<QListWidgetItem*> chosen = List1->selectedItems();
    const QString cEntry = chosen.isEmpty() ? QString() : chosen.front()->text();
    util::nStartLevel = levelOfEntry(cEntry);
    accept();
}

void frmLevel::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        selectStartLevel();
    QDialog::showEvent(event);
}

} // namespace scores
