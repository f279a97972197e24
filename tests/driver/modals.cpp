// SPDX-License-Identifier: MIT
// The small modal windows of a session, answered as they open: each is first
// checked against what the model expects to open, then, while the game runs
// on behind it with only its timers, it is answered by a drawn event as a
// player would answer it.
#include "driver/engine.h"

#include "scores/frmlevel.h"
#include "scores/frmscorename.h"

#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace driver {

void Session::Impl::onModal(QDialog* dlg)
{
    if (!dlg->isVisible()) {
        sAnswering.remove(dlg);
        return;
    }
    ++fig.nModals;
    if (aFrames.empty()) {
        fail(QStringLiteral("modal"), QStringLiteral("%1 opened outside any event").arg(dlg->objectName()));
    } else if (!aFrames.back().bObserved) {
        // The event that opened the window has done its part: see it now.
        observe(aFrames.back());
    } else {
        check();
    }
    checkOpened(dlg);

    for (;;) {
        const std::optional<Event> e = nextEvent(true);
        if (!e)
            break;
        if (e->kind == Kind::Answer) {
            answer(dlg, e->nArg, false);
            return;
        }
        // The small window is modal: only the timers reach the game.
        if (isTick(e->kind))
            play(*e);
    }
    answer(dlg, 0, true);
}

void Session::Impl::checkOpened(QDialog* dlg)
{
    if (auto* n = qobject_cast<scores::frmScoreName*>(dlg)) {
        if (!m.bExpectName)
            fail(QStringLiteral("name window"), QStringLiteral("opened though no score reaches the table"));
        m.bExpectName = false;
        if (n->Text2->text() != m.cName)
            fail(QStringLiteral("name window"),
                 QStringLiteral("offers \"%1\", expected the last name \"%2\"").arg(n->Text2->text(), m.cName));
    } else if (auto* l = qobject_cast<scores::frmLevel*>(dlg)) {
        if (!m.bExpectLevel)
            fail(QStringLiteral("level window"), QStringLiteral("opened unasked"));
        m.bExpectLevel = false;
        const QList<QListWidgetItem*> aSel = l->List1->selectedItems();
        const int nSel = aSel.isEmpty() ? -1 : l->List1->row(aSel.front());
        const int nWant = m.nStartLevel <= 15 ? m.nStartLevel : -1;
        if (nSel != nWant)
            fail(QStringLiteral("level window"),
                 QStringLiteral("opens with row %1 selected, expected %2").arg(nSel).arg(nWant));
    } else if (qobject_cast<QMessageBox*>(dlg)) {
        if (!m.bExpectBox)
            fail(QStringLiteral("clear scores"), QStringLiteral("a message box opened unasked"));
        m.bExpectBox = false;
    } else {
        fail(QStringLiteral("modal"), QStringLiteral("unknown window %1").arg(dlg->objectName()));
    }
}

void Session::Impl::answer(QDialog* dlg, int nArg, bool bDefault)
{
    QPointer<QDialog> p(dlg);
    sAnswering.remove(dlg);
    if (auto* n = qobject_cast<scores::frmScoreName*>(dlg))
        answerName(n, nArg, bDefault);
    else if (auto* l = qobject_cast<scores::frmLevel*>(dlg))
        answerLevel(l, nArg, bDefault);
    else if (auto* b = qobject_cast<QMessageBox*>(dlg))
        answerClearScores(b, nArg, bDefault);
    if (p && p->isVisible()) {
        fail(QStringLiteral("modal"), QStringLiteral("%1 stayed open after its answer").arg(p->objectName()));
        p->done(QDialog::Rejected);
    }
}

void Session::Impl::answerName(scores::frmScoreName* n, int nArg, bool bDefault)
{
    // A name set, typed or deleted, or the offered one kept; then one of the
    // four ways to close the window.
    const NameAnswer& a = kNames[bDefault ? 0 : static_cast<std::size_t>(nArg) % kNames.size()];
    QString cExpected = n->Text2->text();
    if (a.cUtf8) {
        const QString cName = QString::fromUtf8(a.cUtf8);
        n->Text2->selectAll();
        if (!a.bTyped) {
            n->Text2->setText(cName);
            cExpected = cName;
        } else if (cName.isEmpty()) {
            QTest::keyClick(n->Text2, Qt::Key_Delete);
            cExpected.clear();
        } else {
            QTest::keyClicks(n->Text2, cName);
            cExpected = cName.left(n->Text2->maxTyped());
        }
    }
    switch (a.close) {
    case Close::Ok: n->cmdStart->click(); break;
    case Close::Enter: QTest::keyClick(n->Text2, Qt::Key_Return); break;
    case Close::Escape: QTest::keyClick(n->Text2, Qt::Key_Escape); break;
    case Close::CloseBox: n->close(); break;
    }
    nameEntered(cExpected);
}

void Session::Impl::answerLevel(scores::frmLevel* l, int nArg, bool bDefault)
{
    // A level chosen with OK, OK with none selected, or a row selected and
    // the window closed by its close box or Escape, which choose nothing.
    const int k = bDefault ? 17 : nArg % 19;
    if (k <= 15) {
        l->List1->setCurrentRow(k);
        l->cmdStart->click();
        m.nStartLevel = k;
    } else if (k == 16) {
        l->List1->clearSelection();
        l->cmdStart->click();
        m.nStartLevel = 0;
    } else {
        l->List1->setCurrentRow((nArg * 7) % 16);
        if (k == 17)
            l->close();
        else
            QTest::keyClick(l->List1, Qt::Key_Escape);
    }
}

void Session::Impl::answerClearScores(QMessageBox* b, int nArg, bool bDefault)
{
    if (!bDefault && nArg % 2 == 1) {
        b->button(QMessageBox::Yes)->click();
        for (int k = 1; k <= 4; ++k)
            m.aTable[static_cast<std::size_t>(k)] = {QString(), QStringLiteral("0")};
    } else {
        b->button(QMessageBox::No)->click();
    }
}

} // namespace driver
