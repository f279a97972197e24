// SPDX-License-Identifier: MIT
// The four small windows driven as the player drives them: keys to the widget
// that has the focus, clicks, the close box, and message boxes answered from a
// zero-delay timer that finds the modal window.
//
// Places are checked in pixels, worked out by hand from the twips of the
// layout at 15 twips to the pixel.
#include "game/run.h"
#include "pieces/piecesprite.h"
#include "platform/colours.h"
#include "platform/widgets.h"
#include "scores/frmabout.h"
#include "scores/frmlevel.h"
#include "scores/frmscore.h"
#include "scores/frmscorename.h"
#include "scores/util.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// How a test closes a window, or tries to.
enum class Close { Enter, Escape, OkClick, CloseBox, ClickWindow };

// How a test answers the question before the table is cleared.
enum class Answer { ClickYes, ClickNo, PressEnter, PressEscape };

// The names lie around the limit of 17 characters that the name box sets on what is entered: this
// one has 14, and the two below it, k16 and k17, sit just under and on the limit.
const QString kOffered = QStringLiteral("Your Name Here");
const QString kLongName = QStringLiteral("Bartholomew Oakenshield"); // 23 characters
const QString k16 = QStringLiteral("ABCDEFGHIJKLMNOP");
const QString k17 = QStringLiteral("ABCDEFGHIJKLMNOPQ");

void firstRunTable()
{
    // Ranks count from 1, so the first entry is an empty filler. Scores are kept as text, and the
    // tests compare them as text.
    util::aScores = {{{},
                      {QStringLiteral("Vesk"), QStringLiteral("25243")},
                      {QStringLiteral("Oru"), QStringLiteral("10370")},
                      {QStringLiteral("Iba"), QStringLiteral("7200")},
                      {QStringLiteral("Dorn"), QStringLiteral("1200")}}};
}

// Shows a window and lets the window system make it the active one.
bool showActive(QWidget& w)
{
    // Activation arrives as an event, so the window does not count as active until the events have
    // been processed. Tests check the answer before sending keys, since the focus depends on it.
    w.show();
    w.activateWindow();
    QCoreApplication::processEvents();
    return w.isActiveWindow();
}

QWidget* focusOf(QWidget& w)
{
    // Falls back on the window itself when none of its children has been given the focus, so that
    // a key always has somewhere to go.
    return w.focusWidget() ? w.focusWidget() : &w;
}

void closeBy(QDialog& w, Close how, QPushButton* ok)
{
    // Keys go to the widget with the focus, as a real key would, so Enter and Escape also test
    // where the focus is. The ok button is used for OkClick alone.
    switch (how) {
    case Close::Enter: QTest::keyClick(focusOf(w), Qt::Key_Return); break;
    case Close::Escape: QTest::keyClick(focusOf(w), Qt::Key_Escape); break;
    case Close::OkClick: QTest::mouseClick(ok, Qt::LeftButton); break;
    case Close::CloseBox:
        w.close(); // what the close box sends
        break;
    case Close::ClickWindow: QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(w.width() / 2, w.height() / 2)); break;
    }
}

// Runs w modal, as the game opens it, and does act once it is up and active
// (bActed tells whether it got that far). Answers whether act closed it; a
// window act left open is closed afterwards so that the test goes on.
bool closedInModal(QDialog& w, bool& bActed, const std::function<void()>& act)
{
    bool bClosed = false;
    bActed = false;
    // Queued before exec, because exec does not return until the window closes; the timer fires
    // inside its event loop.
    QTimer::singleShot(0, &w, [&] {
        QCoreApplication::processEvents(); // the activation of the new window
        // If another window is modal or this one did not become active, act is not run and bActed
        // stays false. Callers have to check that, as the answer alone would not show it.
        if (QApplication::activeModalWidget() == &w && w.isActiveWindow()) {
            bActed = true;
            act();
        }
        // Read before the forced close below, which would otherwise make every window look closed
        // by act.
        bClosed = !w.isVisible();
        // Without this a window left open would keep exec from returning and the test would hang.
        if (w.isVisible())
            w.done(QDialog::Rejected);
    });
    w.exec();
    return bClosed;
}

QString selectedEntry(const QListWidget* list)
{
    const QList<QListWidgetItem*> items = list->selectedItems();
    // A word that is no entry of the list, so a missing selection can be compared like any other
    // text.
    return items.isEmpty() ? QStringLiteral("(none)") : items.front()->text();
}

void clickEntry(QListWidget* list, int nRow)
{
    QListWidgetItem* item = list->item(nRow);
    // The rectangle of an item is in viewport coordinates and lies outside the viewport while the
    // item is scrolled away. Scrolling first makes the click land on it.
    list->scrollToItem(item);
    // An item view takes its mouse events through the viewport, not through the list widget
    // itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// A window of each kind by name, owned by the caller.
std::unique_ptr<QDialog> makeWindow(const QString& cKind, QWidget* owner = nullptr)
{
    // The table is built with both of its switches on, which gives it the Clear button and blank
    // zeros. A name that matches none of the three tests below gets the about window.
    if (cKind == QLatin1String("frmScore"))
        return std::make_unique<scores::frmScore>(true, true, owner);
    if (cKind == QLatin1String("frmScoreName"))
        return std::make_unique<scores::frmScoreName>(owner);
    if (cKind == QLatin1String("frmLevel"))
        return std::make_unique<scores::frmLevel>(owner);
    return std::make_unique<scores::frmAbout>(owner);
}

// The place of a control in its window's client area.
QRect placeInWindow(const QWidget* w)
{
    // Controls may sit inside frames, so their own position is relative to the frame. Mapping to
    // the window adds the positions up.
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

QString describe(const QRect& r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

// Makes the enum usable as a column type in the test tables. It has to stand outside the unnamed
// namespace and before the first use in addColumn or QFETCH.
Q_DECLARE_METATYPE(Close)
Q_DECLARE_METATYPE(Answer)

class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once before everything else, and init again before each row of
    // each test's table.
    void initTestCase();
    void init();

    void windowFrames_data();
    void windowFrames();
    void controlPlaces_data();
    void controlPlaces();
    void blackBehindTheFrames_data();
    void blackBehindTheFrames();
    void centredOnOwner_data();
    void centredOnOwner();

    void nameEntry_data();
    void nameEntry();
    void nameSelectionOnReactivation_data();
    void nameSelectionOnReactivation();
    void nameInputMethod_data();
    void nameInputMethod();
    void namePasteFromMenu_data();
    void namePasteFromMenu();
    void nameEntryRecordsWhenRunModal();
    void ampersandInNameShowsInTable();

    void tableOnLoad_data();
    void tableOnLoad();
    void tableFollowsChanges();
    void tableCloses_data();
    void tableCloses();
    void clearScores_data();
    void clearScores();
    void oldBuildHasNoClear();

    void levelOpensOnStartLevel_data();
    void levelOpensOnStartLevel();
    void levelChoice_data();
    void levelChoice();
    void levelDoubleClickDoesNothing();

    void aboutCloses_data();
    void aboutCloses();
    void aboutSpritesShowThroughName();
};

void TestDialogs::initTestCase()
{
    // Has to come before the first window is built, since the tests below check sizes, places and
    // colours to the pixel.
    game::applyLook();
}

void TestDialogs::init()
{
    // The name, the starting level, the score table and the clipboard are shared by the whole
    // program. Resetting them here keeps a row that changes one, such as clearing the table, from
    // reaching the next.
    util::nStartLevel = 0;
    util::cPlayerName = kOffered;
    util::nFinalScore = 0;
    firstRunTable();
    QApplication::clipboard()->clear();
}

void TestDialogs::windowFrames_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("client"); // outer twips less a 90 x 375 border, in pixels

    QTest::newRow("table 6750 x 4290") << "frmScore"
                                       << "High Scores" << QSize(444, 281);
    QTest::newRow("name entry 5325 x 3075") << "frmScoreName"
                                            << "Kelvarin QX" << QSize(349, 203);
    QTest::newRow("starting level 3420 x 3465") << "frmLevel"
                                                << "Starting Level..." << QSize(222, 226);
    // Worked out: (4470 - 90) / 15 = 292 wide and (2850 - 375) / 15 = 165 high.
    QTest::newRow("about 4470 x 2850") << "frmAbout"
                                       << "About Kelvarin QX" << QSize(292, 165);
}

void TestDialogs::windowFrames()
{
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(QSize, client);

    const std::unique_ptr<QDialog> w = makeWindow(kind);
    QCOMPARE(w->objectName(), kind);
    QCOMPARE(w->windowTitle(), caption);
    // Equal least and greatest sizes are what keep the player from resizing the window.
    QCOMPARE(w->minimumSize(), client);
    QCOMPARE(w->maximumSize(), client);
    const Qt::WindowFlags f = w->windowFlags();
    QVERIFY(f.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!f.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!f.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!f.testFlag(Qt::WindowContextHelpButtonHint));
}

void TestDialogs::controlPlaces_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("place"); // in the window's client area, pixels

    QTest::newRow("table OK at 4230,3585") << "frmScore"
                                           << "cmdStart" << QRect(282, 239, 128, 34);
    QTest::newRow("table Clear at 5130,135") << "frmScore"
                                             << "clearScoresCommand" << QRect(342, 9, 91, 25);
    // The label lies inside a frame, so the two positions add up before the division: (480 + 195)
    // / 15 = 45 and (285 + 180) / 15 = 31.
    QTest::newRow("table badge label 480+195,285+180") << "frmScore"
                                                       << "lblScoreb" << QRect(45, 31, 155, 22);
    QTest::newRow("first name row, the taller one") << "frmScore"
                                                    << "lblName1" << QRect(26, 75, 295, 33);
    QTest::newRow("fourth name row") << "frmScore"
                                     << "lblName4" << QRect(26, 169, 295, 29);
    // One pixel below the name in the same rank, 170 against 169, so the two columns cannot share
    // one row position.
    QTest::newRow("fourth score, lower than its name") << "frmScore"
                                                       << "lblScore4" << QRect(326, 170, 95, 29);
    QTest::newRow("name box 210+210,240+1215") << "frmScoreName"
                                               << "Text2" << QRect(28, 97, 293, 33);
    QTest::newRow("name prompt") << "frmScoreName"
                                 << "lblName1" << QRect(19, 32, 312, 64);
    QTest::newRow("name OK") << "frmScoreName"
                             << "cmdStart" << QRect(197, 161, 128, 34);
    QTest::newRow("level list") << "frmLevel"
                                << "List1" << QRect(20, 16, 188, 154);
    QTest::newRow("level OK") << "frmLevel"
                              << "cmdStart" << QRect(18, 184, 192, 34);
    QTest::newRow("about name") << "frmAbout"
                                << "lblName1" << QRect(18, 16, 208, 39);
    // The client area is 165 pixels high and the button starts at 178, out of sight and out of
    // reach of the mouse. The window therefore has to close in other ways, which aboutCloses
    // tries.
    QTest::newRow("about DONE below the client area") << "frmAbout"
                                                      << "cmdStart" << QRect(187, 178, 128, 34);
}

void TestDialogs::controlPlaces()
{
    QFETCH(QString, kind);
    QFETCH(QString, control);
    QFETCH(QRect, place);

    const std::unique_ptr<QDialog> w = makeWindow(kind);
    // Searches by object name through all levels, so a control inside a frame is found as well as
    // one directly in the window.
    const QWidget* c = w->findChild<QWidget*>(control);
    QVERIFY2(c, qPrintable(control + QStringLiteral(" missing")));
    const QRect actual = placeInWindow(c);
    QVERIFY2(actual == place,
             qPrintable(QStringLiteral("expected %1, actual %2").arg(describe(place), describe(actual))));
}

void TestDialogs::blackBehindTheFrames_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QPoint>("outside"); // a point of the window clear of every control

    QTest::newRow("table, left of the panel") << "frmScore" << QPoint(5, 100);
    // The button starts at x 197 and the name box ends at y 130, so this point is clear of both.
    QTest::newRow("name entry, below the panel") << "frmScoreName" << QPoint(40, 170);
    QTest::newRow("starting level, left of the list") << "frmLevel" << QPoint(5, 100);
}

void TestDialogs::blackBehindTheFrames()
{
    QFETCH(QString, kind);
    QFETCH(QPoint, outside);

    const std::unique_ptr<QDialog> w = makeWindow(kind);
    w->show();
    // Grabs the window with its children. The point can be used as it is while one pixel of the
    // layout is one pixel of the image, that is at a device pixel ratio of 1.
    const QImage shot = w->grab().toImage();
    QCOMPARE(shot.pixelColor(outside), QColor(Qt::black));
}

void TestDialogs::centredOnOwner_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("table") << "frmScore";
    QTest::newRow("name entry") << "frmScoreName";
    QTest::newRow("starting level") << "frmLevel";
    QTest::newRow("about") << "frmAbout";
}

void TestDialogs::centredOnOwner()
{
    QFETCH(QString, kind);

    QWidget owner;
    owner.setGeometry(200, 150, 600, 500);
    owner.show();
    // Declared after owner and so destroyed before it. A child dialog still alive when its owner
    // went would be deleted by the owner and then again by the pointer.
    const std::unique_ptr<QDialog> w = makeWindow(kind, &owner);
    w->show();

    const QPoint offset = w->frameGeometry().center() - owner.frameGeometry().center();
    // The two pixels allow for halves lost where a size is odd, such as the 349 of the name entry,
    // horizontally and vertically together.
    QVERIFY2(offset.manhattanLength() <= 2,
             qPrintable(QStringLiteral("off centre by %1,%2").arg(offset.x()).arg(offset.y())));
}

void TestDialogs::nameEntry_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<Close>("how");
    QTest::addColumn<QString>("recorded");

    // The window opens with the whole name selected. Lists that start by typing therefore replace
    // the name, while those that add to it press End first to drop the selection.
    QTestEventList none;
    QTestEventList ann;
    ann.addKeyClicks(QStringLiteral("Ann"));
    QTestEventList eighteen;
    // One letter over the limit: the R at the end is refused and the 17 before it stay.
    eighteen.addKeyClicks(QStringLiteral("ABCDEFGHIJKLMNOPQR"));
    QTestEventList endThenX;
    endThenX.addKeyClick(Qt::Key_End);
    endThenX.addKeyClicks(QStringLiteral("x"));
    QTestEventList endThenBackspace;
    endThenBackspace.addKeyClick(Qt::Key_End);
    endThenBackspace.addKeyClick(Qt::Key_Backspace);
    QTestEventList overLast;
    overLast.addKeyClick(Qt::Key_End);
    // Selects the last character, the Q of k17. X takes its place, as 17 - 1 + 1 is still 17; Y
    // would be the 18th and is refused.
    overLast.addKeyClick(Qt::Key_Left, Qt::ShiftModifier);
    overLast.addKeyClicks(QStringLiteral("XY"));
    QTestEventList pasteAtEnd;
    pasteAtEnd.addKeyClick(Qt::Key_End);
    pasteAtEnd.addKeyClick(Qt::Key_V, Qt::ControlModifier);
    QTestEventList pasteOverAll;
    pasteOverAll.addKeyClick(Qt::Key_V, Qt::ControlModifier);
    QTestEventList erase;
    erase.addKeyClick(Qt::Key_Backspace);
    QTestEventList ampersand;
    ampersand.addKeyClicks(QStringLiteral("R&B"));

    QTest::newRow("Enter keeps the offered name") << kOffered << "" << none << Close::Enter << kOffered;
    QTest::newRow("typing replaces the offered name") << kOffered << "" << ann << Close::Enter << "Ann";
    QTest::newRow("an 18th character has no effect") << kOffered << "" << eighteen << Close::Enter << k17;
    QTest::newRow("a longer stored name is kept whole") << kLongName << "" << none << Close::Enter << kLongName;
    // At 23 characters the name is already over the limit. The limit holds back additions; it does
    // not cut what was stored.
    QTest::newRow("nothing can be added to a longer name") << kLongName << "" << endThenX << Close::Enter << kLongName;
    // The result has 22 characters and is still too long, yet it has to be accepted because it is
    // shorter than before.
    QTest::newRow("a longer name can be shortened")
        << kLongName << "" << endThenBackspace << Close::Enter << kLongName.chopped(1);
    QTest::newRow("a character typed over the selection counts it")
        << k17 << "" << overLast << Close::Enter << QStringLiteral("ABCDEFGHIJKLMNOPX");
    // 16 + 3 = 19 is too long, and the paste is refused as a whole. Taking just the x would have
    // fitted but is not what is expected.
    QTest::newRow("a paste past 17 is refused") << k16 << "xyz" << pasteAtEnd << Close::Enter << k16;
    QTest::newRow("a paste up to 17 is taken")
        << k16.left(14) << "xyz" << pasteAtEnd << Close::Enter << QStringLiteral("ABCDEFGHIJKLMNxyz");
    // The 14 selected characters are replaced and do not count, so 17 new ones fit exactly.
    QTest::newRow("a paste over the selected name counts it") << kOffered << k17 << pasteOverAll << Close::Enter << k17;
    QTest::newRow("an empty name is recorded") << kOffered << "" << erase << Close::Enter << "";
    QTest::newRow("an ampersand is typed as any letter") << kOffered << "" << ampersand << Close::Enter << "R&B";
    QTest::newRow("OK records the entry") << kOffered << "" << ann << Close::OkClick << "Ann";
    QTest::newRow("the close box records the entry") << kOffered << "" << ann << Close::CloseBox << "Ann";
    // None of the ways out of this window is a cancel: Escape and the close box store the entry
    // just as OK does.
    QTest::newRow("Escape records the entry") << kOffered << "" << ann << Close::Escape << "Ann";
}

void TestDialogs::nameEntry()
{
    QFETCH(QString, offered);
    QFETCH(QString, clipboard);
    QFETCH(QTestEventList, keys);
    QFETCH(Close, how);
    QFETCH(QString, recorded);

    util::cPlayerName = offered;
    // An empty column leaves the clipboard as init cleared it.
    if (!clipboard.isEmpty())
        QApplication::clipboard()->setText(clipboard);
    // Built after the name is set, since the window takes the offered name from util::cPlayerName.
    scores::frmScoreName w(nullptr);
    QVERIFY(showActive(w));
    // Checks the starting point before any key is sent: the box has the focus and the whole name
    // is selected. The key lists rely on both.
    QCOMPARE(QApplication::focusWidget(), w.Text2);
    QCOMPARE(w.Text2->text(), offered);
    QCOMPARE(w.Text2->selectedText(), offered);

    keys.simulate(w.Text2);
    closeBy(w, how, w.cmdStart);

    QVERIFY(!w.isVisible());
    // Read after the window has closed, for that is when the entry has to be in the shared name.
    QCOMPARE(util::cPlayerName, recorded);
}

void TestDialogs::nameSelectionOnReactivation_data()
{
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QString>("selected"); // when the window is active again

    QTestEventList none;
    QTestEventList ann;
    ann.addKeyClicks(QStringLiteral("Ann"));
    QTestEventList annLeft2;
    annLeft2.addKeyClicks(QStringLiteral("Ann"));
    annLeft2.addKeyClick(Qt::Key_Left);
    annLeft2.addKeyClick(Qt::Key_Left);
    QTestEventList annHome;
    annHome.addKeyClicks(QStringLiteral("Ann"));
    annHome.addKeyClick(Qt::Key_Home);
    // Tells the start of the selection from the caret. The caret stands after the second letter,
    // so selecting from there would give "n"; from the start of the selection it gives "nn".
    QTestEventList annSelectMiddle; // "Ann" with the caret after "A", "n" selected
    annSelectMiddle.addKeyClicks(QStringLiteral("Ann"));
    annSelectMiddle.addKeyClick(Qt::Key_Home);
    annSelectMiddle.addKeyClick(Qt::Key_Right);
    annSelectMiddle.addKeyClick(Qt::Key_Right, Qt::ShiftModifier);

    QTest::newRow("the untouched name stays selected") << none << kOffered;
    QTest::newRow("caret at the end selects nothing") << ann << "";
    QTest::newRow("caret inside selects to the end") << annLeft2 << "nn";
    QTest::newRow("caret at the start selects all") << annHome << "Ann";
    QTest::newRow("a selection reaches to the end from its start") << annSelectMiddle << "nn";
}

void TestDialogs::nameSelectionOnReactivation()
{
    QFETCH(QTestEventList, keys);
    QFETCH(QString, selected);

    scores::frmScoreName w(nullptr);
    QVERIFY(showActive(w));
    keys.simulate(w.Text2);

    QWidget other;
    other.resize(100, 100);
    // Another window has to become active in between, so that coming back is a real change of
    // activation. The check that w lost it guards against a test that passes without one.
    QVERIFY(showActive(other));
    QVERIFY(!w.isActiveWindow());
    QVERIFY(showActive(w));

    QCOMPARE(QApplication::focusWidget(), w.Text2);
    QCOMPARE(w.Text2->selectedText(), selected);
}

void TestDialogs::nameInputMethod_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<bool>("atEnd");      // the caret at the end, else the offered name selected
    QTest::addColumn<QString>("preedit"); // what is composed before the commit, if anything
    QTest::addColumn<QString>("commit");
    QTest::addColumn<QString>("result");

    // The composed x is replaced by the committed one and must not count beside it: 16 + 1 = 17
    // fits, while counting both would make 18.
    QTest::newRow("a composed 17th character is taken") << k16 << true << "x"
                                                        << "x" << k16 + "x";
    QTest::newRow("a composed text past 17 is refused") << k16 << true << "x"
                                                        << "xy" << k16;
    // The selected 23 characters go before the 17 come in, so a name over the limit can be
    // replaced by one that is on it.
    QTest::newRow("a commit replaces the selection") << kLongName << false << "" << k17 << k17;
    // A refused commit also has to leave the selected name in place, not delete it and then add
    // nothing.
    QTest::newRow("a commit of 18 over the selection is refused") << kOffered << false << "" << k17 + "R" << kOffered;
}

void TestDialogs::nameInputMethod()
{
    QFETCH(QString, offered);
    QFETCH(bool, atEnd);
    QFETCH(QString, preedit);
    QFETCH(QString, commit);
    QFETCH(QString, result);

    util::cPlayerName = offered;
    scores::frmScoreName w(nullptr);
    QVERIFY(showActive(w));
    if (atEnd)
        QTest::keyClick(w.Text2, Qt::Key_End);

    // What an input method sends as the player composes and then commits.
    if (!preedit.isEmpty()) {
        QInputMethodEvent composing(preedit, {});
        // The composed text is shown in the box but is not yet part of its text; the commit that
        // follows ends the composition.
        QApplication::sendEvent(w.Text2, &composing);
    }
    QInputMethodEvent committing;
    committing.setCommitString(commit);
    QApplication::sendEvent(w.Text2, &committing);

    QCOMPARE(w.Text2->text(), result);
}

void TestDialogs::namePasteFromMenu_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("offeredInMenu"); // "Paste" enabled in the box's menu

    QTest::newRow("a paste over the selected name fits") << kOffered << k17 << true;
    QTest::newRow("a paste of 18 over the selection does not") << kOffered << k17 + "R" << false;
    QTest::newRow("a paste onto the end of a longer name does not") << kLongName << "x" << false;
}

void TestDialogs::namePasteFromMenu()
{
    QFETCH(QString, offered);
    QFETCH(QString, clipboard);
    QFETCH(bool, offeredInMenu);

    util::cPlayerName = offered;
    QApplication::clipboard()->setText(clipboard);
    scores::frmScoreName w(nullptr);
    QVERIFY(showActive(w));
    // Pressing End drops the selection, so the paste would add to the 23 characters instead of
    // replacing them. The two rows with kOffered keep it.
    if (offered == kLongName)
        QTest::keyClick(w.Text2, Qt::Key_End);

    QContextMenuEvent open(QContextMenuEvent::Mouse, QPoint(5, 5), w.Text2->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(w.Text2, &open);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    const QAction* paste = nullptr;
    for (const QAction* a : menu->actions())
        if (a->text().startsWith(QLatin1String("&Paste")))
            paste = a;
    QVERIFY(paste);
    // Read before the menu closes, as the action belongs to the menu and may go with it. Closing
    // comes before the comparison so that a failed row does not leave the menu open for the next.
    const bool bEnabled = paste->isEnabled();
    menu->close();
    QCOMPARE(bEnabled, offeredInMenu);
}

void TestDialogs::nameEntryRecordsWhenRunModal()
{
    // As the game opens it: modal, and the name recorded once it returns.
    scores::frmScoreName w(nullptr);
    bool bActed = false;
    // The keys go to whatever has the focus instead of to Text2 by name, so this also needs the
    // box to have the focus when the window is run modal.
    const bool bClosed = closedInModal(w, bActed, [&] {
        QTest::keyClicks(focusOf(w), QStringLiteral("Mia"));
        QTest::keyClick(focusOf(w), Qt::Key_Return);
    });
    QVERIFY(bActed);
    QVERIFY(bClosed);
    QCOMPARE(util::cPlayerName, QStringLiteral("Mia"));
}

void TestDialogs::ampersandInNameShowsInTable()
{
    const QString cName = QStringLiteral("Tom & Jerry");
    {
        scores::frmScoreName w(nullptr);
        QVERIFY(showActive(w));
        QTest::keyClicks(w.Text2, cName);
        QTest::keyClick(w.Text2, Qt::Key_Return);
    }
    // Puts the recorded name in rank 1, in the way a new high score would stand there, before the
    // table is built from it.
    util::aScores[1] = {util::cPlayerName, QStringLiteral("30000")};

    scores::frmScore table(true, true, nullptr);
    table.show();
    QLabel* shown = table.lblName[1];
    QCOMPARE(shown->text(), cName);

    // The row as it shows on its silver panel, against the same text drawn
    // plainly on silver, "&" and all.
    QPixmap plain(shown->size());
    plain.fill(colours::kSilver);
    {
        QPainter p(&plain);
        p.setFont(shown->font());
        p.setPen(colours::kBlack);
        // Without a flag for mnemonics drawText draws the "&" as it stands and underlines nothing.
        p.drawText(shown->contentsRect(), static_cast<int>(shown->alignment()), cName);
    }
    // Grabs the panel and not the label, so that the silver behind the text is in the picture. The
    // geometry of the label is in the coordinates of its parent, which is why Frame2 has to be
    // that parent.
    QVERIFY(table.Frame2->grab(shown->geometry()).toImage() == plain.toImage());
}

void TestDialogs::tableOnLoad_data()
{
    QTest::addColumn<bool>("blankZero");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("scores"); // stored, ranks 1 to 4
    QTest::addColumn<QStringList>("shown");

    const QStringList four {"Vesk", "Oru", "Iba", "Dorn"};
    const QStringList nameless {"", "", "", ""};
    const QStringList zeros {"0", "0", "0", "0"};
    const QStringList blanks {"", "", "", ""};
    // One valid score and one of each kind that shows blank: zero, a negative number and a text
    // that is no number.
    const QStringList odd {"500", "0", "-3", "abc"};

    QTest::newRow("first-run table in full") << true << four << QStringList {"25243", "10370", "7200", "1200"}
                                             << QStringList {"25243", "10370", "7200", "1200"};
    QTest::newRow("0 or less or no number shows blank") << true << four << odd << QStringList {"500", "", "", ""};
    // The zero at the front of 0720 has to survive, so the number decides whether a score shows,
    // and the stored text is what appears.
    QTest::newRow("a score shows as stored")
        << true << four << QStringList {"0720", "99", "", "2147483647"} << QStringList {"0720", "99", "", "2147483647"};
    QTest::newRow("a cleared table shows nothing") << true << nameless << zeros << blanks;
    QTest::newRow("1.2 shows every score as stored") << false << four << odd << odd;
    QTest::newRow("1.2 shows a cleared table's zeros") << false << nameless << zeros << zeros;
}

void TestDialogs::tableOnLoad()
{
    QFETCH(bool, blankZero);
    QFETCH(QStringList, names);
    QFETCH(QStringList, scores);
    QFETCH(QStringList, shown);

    for (int k = 1; k <= 4; ++k)
        util::aScores[static_cast<std::size_t>(k)] = {names[k - 1], scores[k - 1]};
    scores::frmScore w(blankZero, blankZero, nullptr);

    for (int k = 1; k <= 4; ++k) {
        QCOMPARE(w.lblName[k]->text(), names[k - 1]);
        QCOMPARE(w.lblScore[k]->text(), shown[k - 1]);
    }
}

void TestDialogs::tableFollowsChanges()
{
    scores::frmScore w(true, true, nullptr);
    w.show();

    // A new entry refreshes the open window in place.
    util::aScores[3] = {QStringLiteral("Nell"), QStringLiteral("7300")};
    // Needed while the window stays open: the change to the table above does not reach the labels
    // by itself.
    w.UpdateList();
    QCOMPARE(w.lblName[3]->text(), QStringLiteral("Nell"));
    QCOMPARE(w.lblScore[3]->text(), QStringLiteral("7300"));

    // Opening the window again shows the table as it is now.
    w.hide();
    util::aScores[4] = {QStringLiteral("Pim"), QStringLiteral("0")};
    // No UpdateList this time; showing the window has to be enough to bring the labels up to date.
    w.show();
    QCOMPARE(w.lblName[4]->text(), QStringLiteral("Pim"));
    QCOMPARE(w.lblScore[4]->text(), QString());
}

void TestDialogs::tableCloses_data()
{
    QTest::addColumn<Close>("how");

    // OK holds the focus when the window opens, so Enter never reaches
    // "&Clear Scores".
    QTest::newRow("Enter") << Close::Enter;
    QTest::newRow("OK") << Close::OkClick;
    QTest::newRow("the close box") << Close::CloseBox;
    QTest::newRow("Escape") << Close::Escape;
}

void TestDialogs::tableCloses()
{
    QFETCH(Close, how);

    scores::frmScore w(true, true, nullptr);
    QVERIFY(showActive(w));
    bool bAsked = false;
    // Queued before the window is closed. Should the way of closing set off the question about
    // clearing, the question would block until answered; this finds it, notes it and closes it.
    QTimer::singleShot(0, &w, [&] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            bAsked = true;
            m->close();
        }
    });
    closeBy(w, how, w.cmdStart);
    // When no question came up, the timer has not run yet. This runs it while the variables it
    // refers to still exist.
    QCoreApplication::processEvents();

    QVERIFY(!w.isVisible());
    QVERIFY(!bAsked);
    QCOMPARE(util::aScores[1].cName, QStringLiteral("Vesk"));
}

void TestDialogs::clearScores_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("cleared");

    QTest::newRow("Yes empties all four ranks") << Answer::ClickYes << true;
    QTest::newRow("No keeps the table") << Answer::ClickNo << false;
    QTest::newRow("Enter takes the default No") << Answer::PressEnter << false;
    QTest::newRow("Escape keeps the table") << Answer::PressEscape << false;
}

void TestDialogs::clearScores()
{
    QFETCH(Answer, answer);
    QFETCH(bool, cleared);

    scores::frmScore w(true, true, nullptr);
    QVERIFY(showActive(w));

    bool bAsked = false;
    QString cText;
    QString cTitle;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool bNoIsDefault = false;
    // The click below does not return while the question is open, so the answer has to be queued
    // first and is given from inside the message box's own event loop.
    QTimer::singleShot(0, &w, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Without a message box bAsked stays false, and the check after the click fails instead of
        // the timer using a null pointer.
        if (!box)
            return;
        QCoreApplication::processEvents(); // the box becomes the active window
        bAsked = true;
        // Everything to be checked is copied now, because the box is gone once it has been
        // answered.
        cText = box->text();
        cTitle = box->windowTitle();
        icon = box->icon();
        buttons = box->standardButtons();
        bNoIsDefault = box->defaultButton() == box->button(QMessageBox::No);
        switch (answer) {
        case Answer::ClickYes: QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton); break;
        case Answer::ClickNo: QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton); break;
        case Answer::PressEnter: QTest::keyClick(focusOf(*box), Qt::Key_Return); break;
        case Answer::PressEscape: QTest::keyClick(focusOf(*box), Qt::Key_Escape); break;
        }
        // An answer that failed to close the box would leave the click waiting for ever.
        if (box->isVisible())
            box->done(QMessageBox::No);
    });
    QTest::mouseClick(w.clearScoresCommand, Qt::LeftButton);

    QVERIFY(bAsked);
    QCOMPARE(cText, QStringLiteral("Clear high scores list?"));
    QCOMPARE(cTitle, QStringLiteral("Kelvarin QX"));
    QCOMPARE(icon, QMessageBox::Warning);
    QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(bNoIsDefault);

    if (cleared) {
        for (int k = 1; k <= 4; ++k) {
            QCOMPARE(util::aScores[static_cast<std::size_t>(k)].cName, QString());
            // A cleared rank holds "0", not an empty score; the label beside it is blank because
            // this table hides zeros.
            QCOMPARE(util::aScores[static_cast<std::size_t>(k)].cScore, QStringLiteral("0"));
            QCOMPARE(w.lblName[k]->text(), QString());
            QCOMPARE(w.lblScore[k]->text(), QString());
        }
    } else {
        QCOMPARE(util::aScores[1].cName, QStringLiteral("Vesk"));
        QCOMPARE(util::aScores[4].cScore, QStringLiteral("1200"));
        QCOMPARE(w.lblName[1]->text(), QStringLiteral("Vesk"));
        QCOMPARE(w.lblScore[4]->text(), QStringLiteral("1200"));
    }
    // Whatever the answer, the question closes and the table behind it stays open.
    QVERIFY(w.isVisible());
}

void TestDialogs::oldBuildHasNoClear()
{
    scores::frmScore w(false, false, nullptr);
    QVERIFY(showActive(w));
    QCOMPARE(w.clearScoresCommand, nullptr);
    // Checks the children as well as the pointer, so a button that was made but not kept in the
    // member would be found.
    QCOMPARE(w.findChild<QPushButton*>(QStringLiteral("clearScoresCommand")), nullptr);

    // There is no clear operation: nothing is asked and the table stays.
    bool bAsked = false;
    QTimer::singleShot(0, &w, [&] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            bAsked = true;
            m->close();
        }
    });
    // Called directly, as there is no button to click. Even so it must neither ask nor change the
    // table.
    w.clearScoresCommand_Click();
    QCoreApplication::processEvents();
    QVERIFY(!bAsked);
    QCOMPARE(util::aScores[1].cName, QStringLiteral("Vesk"));
}

void TestDialogs::levelOpensOnStartLevel_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("selected");

    QTest::newRow("first-run level 0") << 0 << "LEVEL  0";
    QTest::newRow("level 7") << 7 << "LEVEL  7";
    QTest::newRow("level 15, the last entry") << 15 << "LEVEL  15";
    // The entries run from 0 to 15. A stored level outside them selects nothing; it is not brought
    // to the nearest entry.
    QTest::newRow("16 is not offered") << 16 << "(none)";
    QTest::newRow("20 from an edited store") << 20 << "(none)";
    QTest::newRow("negative from an edited store") << -1 << "(none)";
}

void TestDialogs::levelOpensOnStartLevel()
{
    QFETCH(int, start);
    QFETCH(QString, selected);

    util::nStartLevel = static_cast<std::int16_t>(start);
    scores::frmLevel w(nullptr);
    QVERIFY(showActive(w));
    QCOMPARE(selectedEntry(w.List1), selected);
}

void TestDialogs::levelChoice_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("clicked"); // the entry clicked, -1 for none
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<Close>("how");
    QTest::addColumn<int>("level");        // nStartLevel afterwards
    QTest::addColumn<QString>("reopened"); // the entry selected when opened again

    QTestEventList none;
    QTestEventList down;
    down.addKeyClick(Qt::Key_Down);

    QTest::newRow("OK keeps the first-run level 0") << 0 << -1 << none << Close::OkClick << 0 << "LEVEL  0";
    QTest::newRow("choosing 15 and OK sets 15") << 0 << 15 << none << Close::OkClick << 15 << "LEVEL  15";
    QTest::newRow("choosing 7 and Enter sets 7") << 0 << 7 << none << Close::Enter << 7 << "LEVEL  7";
    QTest::newRow("arrow down from 4 and Enter sets 5") << 4 << -1 << down << Close::Enter << 5 << "LEVEL  5";
    // Level 18 has no entry, so nothing is selected, and OK then replaces the 18 with 0. Opened
    // again, the window has an entry to select.
    QTest::newRow("OK without a selection gives 0") << 18 << -1 << none << Close::OkClick << 0 << "LEVEL  0";
    // Entry 9 is selected at the moment of closing but was not confirmed, so level 3 stays and is
    // selected again next time.
    QTest::newRow("the close box changes nothing") << 3 << 9 << none << Close::CloseBox << 3 << "LEVEL  3";
    QTest::newRow("Escape changes nothing") << 3 << 9 << none << Close::Escape << 3 << "LEVEL  3";
}

void TestDialogs::levelChoice()
{
    QFETCH(int, start);
    QFETCH(int, clicked);
    QFETCH(QTestEventList, keys);
    QFETCH(Close, how);
    QFETCH(int, level);
    QFETCH(QString, reopened);

    util::nStartLevel = static_cast<std::int16_t>(start);
    scores::frmLevel w(nullptr);
    QVERIFY(showActive(w));
    if (clicked >= 0)
        clickEntry(w.List1, clicked);
    // Sent to the widget with the focus, so the row with the arrow key passes only if the list has
    // the focus when the window opens.
    keys.simulate(focusOf(w));
    closeBy(w, how, w.cmdStart);

    QVERIFY(!w.isVisible());
    QCOMPARE(util::nStartLevel, level);

    // The same window is shown again and has to go by the stored level, not by the entry left
    // selected in it. After the close box that is 3, not the 9 clicked before.
    QVERIFY(showActive(w));
    QCOMPARE(selectedEntry(w.List1), reopened);
    // A newly built window must agree, which shows that the choice is kept in the shared level and
    // not in the window.
    scores::frmLevel fresh(nullptr);
    QVERIFY(showActive(fresh));
    QCOMPARE(selectedEntry(fresh.List1), reopened);
}

void TestDialogs::levelDoubleClickDoesNothing()
{
    util::nStartLevel = 2;
    scores::frmLevel w(nullptr);
    QVERIFY(showActive(w));

    // A double click as the window system delivers it: press, release, then
    // the second press as a double click, and its release.
    QWidget* v = w.List1->viewport();
    const QPoint at = w.List1->visualItemRect(w.List1->item(6)).center();
    QTest::mousePress(v, Qt::LeftButton, {}, at);
    QTest::mouseRelease(v, Qt::LeftButton, {}, at);
    QTest::mouseDClick(v, Qt::LeftButton, {}, at);
    QTest::mouseRelease(v, Qt::LeftButton, {}, at);
    // The first press does select entry 6. What the double click must not do is confirm it, so the
    // window stays open and the level stays 2.
    QCOMPARE(selectedEntry(w.List1), QStringLiteral("LEVEL  6"));

    QVERIFY(w.isVisible());
    QCOMPARE(util::nStartLevel, 2);
}

void TestDialogs::aboutCloses_data()
{
    QTest::addColumn<Close>("how");
    QTest::addColumn<bool>("closes");

    QTest::newRow("Enter closes") << Close::Enter << true;
    QTest::newRow("Escape closes") << Close::Escape << true;
    QTest::newRow("the close box closes") << Close::CloseBox << true;
    QTest::newRow("a click on the window leaves it open") << Close::ClickWindow << false;
}

void TestDialogs::aboutCloses()
{
    QFETCH(Close, how);
    QFETCH(bool, closes);

    scores::frmAbout w(nullptr);
    bool bActed = false;
    const bool bClosed = closedInModal(w, bActed, [&] { closeBy(w, how, w.cmdStart); });
    // Comes first for a reason: had the click not been made, the window would still be open and
    // the row that expects it to stay open would pass for nothing.
    QVERIFY(bActed);
    QCOMPARE(bClosed, closes);
}

void TestDialogs::aboutSpritesShowThroughName()
{
    scores::frmAbout w(nullptr);
    w.show();

    // The name stands in front of every sprite.
    const QObjectList order = w.children();
    // The children of a widget are listed from back to front, so a lower index than the name's
    // means standing behind it.
    const auto nName = order.indexOf(w.lblName1);
    for (const pieces::PieceSprite* s : w.findChildren<pieces::PieceSprite*>())
        QVERIFY2(order.indexOf(s) < nName, qPrintable(s->objectName() + QStringLiteral(" in front of the name")));

    // The second ctlS (2820,630 twips, so 188,42 px) shows its top square
    // (local cell 1,0: 216-244, 42-70 px) through the name, which ends at
    // x 226 and y 55: some of its mid-grey fill must show in that corner.
    const QImage shot = w.grab().toImage();
    bool bGreySeen = false;
    // The square and the name overlap in x 216 to 226 and y 42 to 55; the scan starts two pixels
    // inside the square. One grey pixel is enough, as the letters may cover others.
    for (int y = 44; y < 55; ++y)
        for (int x = 218; x < 226; ++x)
            bGreySeen = bGreySeen || shot.pixelColor(x, y) == QColor(0x80, 0x80, 0x80);
    QVERIFY(bGreySeen);
}

// Creates a QApplication, which the windows, the focus and the clipboard all need.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
