// SPDX-License-Identifier: MIT
// What assistive tools are given, read through QAccessible as a screen reader
// reads it: the high-score rows for a table of stores in both builds, the
// announcements of a game, and a tree holding only what the windows show.
#include "gamefixture.h"

#include "scores/frmscore.h"
#include "scores/frmscorename.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Announcements as a screen reader is given them: the name of the
// notification each time it appears. Without a desktop bridge Qt delivers
// no events, so the announcer's own signal tells when to look.
QStringList aHeard;

void listen(fixture::Game& g)
{
    platform::Announcer* a = g->ctlAnnounce;
    QObject::connect(a, &platform::Announcer::announced, a, [a] {
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(a);
        if (i && i->role() == QAccessible::Notification && !i->state().invisible)
            aHeard << i->text(QAccessible::Name);
    });
}

struct Node {
    QAccessible::Role role;
    QString cName;
    bool bInvisible;
};

// The menus are left closed: their entries are there for the tools to
// find, shown or not, as in every Qt program.
void walk(QAccessibleInterface* i, QList<Node>& a)
{
    a.append({i->role(), i->text(QAccessible::Name), i->state().invisible != 0});
    if (i->role() == QAccessible::MenuBar)
        return;
    for (int k = 0; k < i->childCount(); ++k)
        if (QAccessibleInterface* c = i->child(k))
            walk(c, a);
}

// Every object under a window, the window first.
QList<Node> tree(QWidget* w)
{
    QList<Node> a;
    walk(QAccessible::queryAccessibleInterface(w), a);
    return a;
}

QStringList texts(const QList<Node>& a)
{
    QStringList c;
    for (const Node& n : a)
        if (n.role == QAccessible::StaticText)
            c << n.cName;
    return c;
}

// Menus name themselves by their role: a menu bar, a popup and a separator
// carry no name of their own in any Qt program.
bool namedByRole(QAccessible::Role r)
{
    return r == QAccessible::MenuBar || r == QAccessible::PopupMenu || r == QAccessible::Separator;
}

const game::Build& buildNamed(const QString& c)
{
    return c == QLatin1String("1.2") ? game::kBuild12 : game::kBuild121;
}

// Answers the next name-entry window from inside its modal loop.
void answerName(const QString& cName)
{
    QTimer::singleShot(0, [cName] {
        if (auto* d = qobject_cast<scores::frmScoreName*>(QApplication::activeModalWidget())) {
            d->Text2->setText(cName);
            d->cmdStart->click();
        }
    });
}

// The name box as a screen reader reads it through the text interface. The
// extent is where the attribute runs, joined from the start as Orca joins
// them, say the text ends; a reader speaks the text over that extent.
struct BoxReading {
    QString cText;
    int nCount = -1;
    int nCaret = -1;
    QList<int> aSelection;  // start, end of each selection
    QString cOverRuns;      // the text over the joined runs
    QString cAttributes;    // those of the first character
    QStringList aMisplaced; // shown characters whose place does not lead back to them
};

BoxReading readBox(QWidget* w)
{
    BoxReading r;
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
    QAccessibleTextInterface* t = i ? i->textInterface() : nullptr;
    if (!t)
        return r;
    r.nCount = t->characterCount();
    r.cText = t->text(0, r.nCount);
    r.nCaret = t->cursorPosition();
    for (int k = 0; k < t->selectionCount(); ++k) {
        int nStart = 0, nEnd = 0;
        t->selection(k, &nStart, &nEnd);
        r.aSelection << nStart << nEnd;
    }
    int nFirst = -1, nLast = 0;
    for (int nOffset = 0; nOffset < r.nCount;) {
        int nStart = 0, nEnd = 0;
        const QString c = t->attributes(nOffset, &nStart, &nEnd);
        if (nOffset == 0)
            r.cAttributes = c;
        if (nFirst < 0)
            nFirst = std::max(nStart, nOffset);
        nLast = nEnd;
        nOffset = std::max(nEnd, nOffset + 1);
    }
    r.cOverRuns = nFirst < 0 ? QString() : t->text(nFirst, nLast);
    // A point in the first quarter of a character's place on the screen is
    // nearest to the caret place before it.
    const QRect rBox(w->mapToGlobal(QPoint(0, 0)), w->size());
    int nShown = 0;
    for (int k = 0; k < r.nCount; ++k) {
        const QRect rChar = t->characterRect(k);
        if (!rBox.contains(rChar))
            continue;
        ++nShown;
        if (t->offsetAtPoint(QPoint(rChar.left() + rChar.width() / 4, rChar.center().y())) != k)
            r.aMisplaced << QStringLiteral("%1 at %2").arg(k).arg(rChar.x());
    }
    if (r.nCount > 0 && nShown == 0)
        r.aMisplaced << QStringLiteral("no character placed inside the box");
    return r;
}

} // namespace

class TestAccessible : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { game::applyLook(); }
    void init() { aHeard.clear(); }
    void tableRows_data();
    void tableRows();
    void clearAnnounced_data();
    void clearAnnounced();
    void announcementsOfAGame();
    void newGameAnnounced_data();
    void newGameAnnounced();
    void nameBoxReadsWhole_data();
    void nameBoxReadsWhole();
    void onlyWhatIsShown_data();
    void onlyWhatIsShown();
};

void TestAccessible::tableRows_data()
{
    QTest::addColumn<QString>("build");
    QTest::addColumn<QStringList>("stored"); // ranks 1 to 4 as "name|score"
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("description");

    const QStringList kFirstRun {"Vesk|25243", "Oru|10370", "Iba|7200", "Dorn|1200"};
    const QStringList kFirstRows {"1. Vesk, 25243", "2. Oru, 10370", "3. Iba, 7200", "4. Dorn, 1200"};
    const QStringList kMixed {"A&B|500", "Iba|", "Dorn|0", "|0"};
    for (const char* b : {"1.2.1", "1.2"})
        QTest::newRow(qPrintable(QStringLiteral("first-run list, %1").arg(b)))
            << b << kFirstRun << kFirstRows << "4 entries";
    QTest::newRow("ampersand, blank and 0 scores, 1.2.1: a 0 score shows blank")
        << "1.2.1" << kMixed << QStringList {"1. A&B, 500", "2. Iba, no score", "3. Dorn, no score", "4. No entry"}
        << "3 entries";
    QTest::newRow("ampersand, blank and 0 scores, 1.2: a 0 score shows as 0")
        << "1.2" << kMixed << QStringList {"1. A&B, 500", "2. Iba, no score", "3. Dorn, 0", "4. no name, 0"}
        << "3 entries";
    QTest::newRow("one entry left") << "1.2.1" << QStringList {"Vesk|25243", "|0", "|0", "|0"}
                                    << QStringList {"1. Vesk, 25243", "2. No entry", "3. No entry", "4. No entry"}
                                    << "1 entry";
}

void TestAccessible::tableRows()
{
    QFETCH(QString, build);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, rows);
    QFETCH(QString, description);

    fixture::Game g({3}, buildNamed(build));
    for (int k = 1; k <= 4; ++k)
        util::aScores[k] = {stored[k - 1].section('|', 0, 0), stored[k - 1].section('|', 1)};
    g->mnuViewScorelist->trigger();
    scores::frmScore* w = g->scoreWindow();
    QVERIFY(w && w->isVisible());

    // Read in the order the tree gives them: the four rows, then the title.
    const QList<Node> a = tree(w);
    QCOMPARE(texts(a), rows + QStringList {"HIGH SCORES"});
    QCOMPARE(QAccessible::queryAccessibleInterface(w)->text(QAccessible::Description), description);
}

void TestAccessible::clearAnnounced_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("lines"); // before the clear
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("heard");

    QTest::newRow("one row at level 0") << 0 << 0 << 1 << "1 row cleared, 40 points";
    QTest::newRow("two rows at level 3") << 3 << 31 << 2 << "2 rows cleared, 400 points";
    QTest::newRow("four rows from 8 to 12 lines raise the level")
        << 0 << 8 << 4 << "4 rows cleared, 1200 points, level 1";
    QTest::newRow("one row from 19 to 20 lines") << 1 << 19 << 1 << "1 row cleared, 80 points, level 2";
}

void TestAccessible::clearAnnounced()
{
    QFETCH(int, level);
    QFETCH(int, lines);
    QFETCH(int, rows);
    QFETCH(QString, heard);

    fixture::Game g;
    listen(g);
    g->cmdStart_Click();
    aHeard.clear();
    g->nLevel = static_cast<std::int16_t>(level);
    g->nLines = static_cast<std::int16_t>(lines);
    g->SLL(static_cast<std::int16_t>(rows));
    QCOMPARE(aHeard, QStringList {heard});
}

void TestAccessible::announcementsOfAGame()
{
    // A game played to its end: each event a player sees is said once, and
    // neither the falling piece's steps nor its moves are said at all.
    fixture::Game g({1, 3});
    listen(g);
    g->show();
    util::aScores = {};
    g->nUserFlash = false; // rows go at once
    util::nStartLevel = 2;
    g->cmdStart_Click();
    util::nStartLevel = 0;
    for (int i = 0; i < 3; ++i)
        g->Timer1_Timer();
    g->Form_KeyDown(37);
    g->Form_KeyDown(39);
    g->cmdStart_Click();
    g->cmdStart_Click();

    // The straight piece completes the bottom row.
    g.settle({"###....###"});
    for (int i = 0; i < 20 && g->nScore == 0; ++i)
        g->oDown();
    QCOMPARE(g->nScore, 120);

    // The next piece finds its place taken, and the curtain runs its course.
    g.settle(QStringList(15, "#########."));
    g->Timer1_Timer();
    answerName(QStringLiteral("Vesk"));
    while (g->timeEnd.isEnabled())
        g->timeEnd_Timer();

    QCOMPARE(aHeard,
             (QStringList {"Game started at level 2", "Game paused", "Game continued", "1 row cleared, 120 points",
                           "Game over, final score 120", "New high score, rank 1"}));
}

void TestAccessible::newGameAnnounced_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("heard"); // from the New Game on

    QTest::newRow("from the welcome frame") << "welcome" << QStringList {"New game: press START"};
    QTest::newRow("in a running game") << "running" << QStringList {"New game: press START"};
    // The game that New Game starts or continues for a moment before the
    // reset goes unsaid.
    QTest::newRow("in a paused game") << "paused" << QStringList {"New game: press START"};
    QTest::newRow("after a game over") << "over" << QStringList {"New game: press START"};
}

void TestAccessible::newGameAnnounced()
{
    QFETCH(QString, state);
    QFETCH(QStringList, heard);

    fixture::Game g;
    listen(g);
    g->show();
    util::aScores = {};
    if (state != QLatin1String("welcome"))
        g->cmdStart_Click();
    if (state == QLatin1String("paused"))
        g->cmdStart_Click();
    if (state == QLatin1String("over")) {
        g.settle(QStringList(15, "#########."));
        for (int i = 0; i < 30 && !g->timeEnd.isEnabled(); ++i)
            g->Timer1_Timer();
        while (g->timeEnd.isEnabled())
            g->timeEnd_Timer();
    }
    aHeard.clear();
    g->mnuFileNewGame->trigger();
    QCOMPARE(aHeard, heard);
    QCOMPARE(fixture::runState(*g), QString("Ready"));
}

void TestAccessible::nameBoxReadsWhole_data()
{
    QTest::addColumn<QString>("build");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QList<int>>("selection");

    for (const char* b : {"1.2.1", "1.2"}) {
        QTest::newRow(qPrintable(QStringLiteral("offered name, all selected, %1").arg(b)))
            << b << "Tester"
            << ""
            << "Tester" << 6 << QList<int> {0, 6};
        QTest::newRow(qPrintable(QStringLiteral("a name typed over the offered one, %1").arg(b)))
            << b << "Tester"
            << "Ilse"
            << "Ilse" << 4 << QList<int> {};
    }
    QTest::newRow("one character typed") << "1.2.1"
                                         << "Tester"
                                         << "X"
                                         << "X" << 1 << QList<int> {};
    QTest::newRow("no name offered, one typed") << "1.2"
                                                << ""
                                                << "Vesk"
                                                << "Vesk" << 4 << QList<int> {};
    QTest::newRow("a stored name longer than the limit, offered whole")
        << "1.2.1"
        << "Abcdefghijklmnopqrstu"
        << ""
        << "Abcdefghijklmnopqrstu" << 21 << QList<int> {0, 21};
}

void TestAccessible::nameBoxReadsWhole()
{
    QFETCH(QString, build);
    QFETCH(QString, offered);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QList<int>, selection);

    // The name window as a game's end opens it, modal, in either program.
    fixture::Game g({1, 3}, buildNamed(build));
    g->show();
    util::aScores = {};
    util::cPlayerName = offered;
    g->cmdStart_Click();
    g->nScore = 100;
    g.settle(QStringList(15, "#########."));
    for (int i = 0; i < 30 && !g->timeEnd.isEnabled(); ++i)
        g->Timer1_Timer();
    BoxReading r;
    QString cFamily, cAfterInsert;
    bool bOpened = false;
    while (g->timeEnd.isEnabled()) {
        if (g->nEndTick == 40) {
            QTimer::singleShot(0, [&] {
                auto* d = qobject_cast<scores::frmScoreName*>(QApplication::activeModalWidget());
                if (!d)
                    return;
                bOpened = QTest::qWaitForWindowActive(d);
                if (!typed.isEmpty())
                    QTest::keyClicks(d->Text2, typed);
                r = readBox(d->Text2);
                cFamily = d->Text2->font().family();
                // A tool that inserts more than the box takes is refused, as
                // typing it would be.
                QAccessibleInterface* i = QAccessible::queryAccessibleInterface(d->Text2);
                if (QAccessibleEditableTextInterface* e = i ? i->editableTextInterface() : nullptr)
                    e->insertText(0, QString(scores::frmScoreName::nNameLength, QLatin1Char('x')));
                cAfterInsert = d->Text2->text();
                d->cmdStart->click();
            });
        }
        g->timeEnd_Timer();
    }
    QVERIFY(bOpened);

    QCOMPARE(r.cText, text);
    QCOMPARE(r.nCount, text.size());
    QCOMPARE(r.nCaret, caret);
    QCOMPARE(r.aSelection, selection);
    // The runs reach the end: a reader speaks the whole name.
    QCOMPARE(r.cOverRuns, text);
    QVERIFY2(r.cAttributes.contains(QStringLiteral("font-family:%1;").arg(cFamily)), qPrintable(r.cAttributes));
    QVERIFY2(r.aMisplaced.isEmpty(), qPrintable(r.aMisplaced.join(QLatin1String(", "))));
    QCOMPARE(cAfterInsert, text);
    QCOMPARE(util::cPlayerName, text);
}

void TestAccessible::onlyWhatIsShown_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("present"); // texts and names the tree must hold
    QTest::addColumn<QStringList>("absent");  // texts it must not hold

    const QStringList kOver {"GAME OVER", "PLEASE", "TRY", "AGAIN"};
    const QStringList kPause {"HIT START TO CONTINUE GAME"};
    const QStringList kWelcome {"Kelvarin QX", "Use the arrow keys to move and rotate pieces"};
    QTest::newRow("welcome") << "welcome" << kWelcome + QStringList {"START", "Score 0", "Level 0", "Lines 0"}
                             << kOver + kPause;
    QTest::newRow("running") << "running" << QStringList {"PAUSE", "SCORE", "LEVEL", "LINES"}
                             << kOver + kPause + kWelcome;
    QTest::newRow("paused: the message with single spaces") << "paused" << kPause + QStringList {"START"} << kOver;
    QTest::newRow("game over") << "over" << kOver + QStringList {"START"} << kPause + kWelcome;
    QTest::newRow("name window: its text with single spaces")
        << "name" << QStringList {"You made the high score list! Please enter your name:", "Your name", "OK"}
        << QStringList {};
    QTest::newRow("level window: entries with single spaces")
        << "level" << QStringList {"Starting level", "LEVEL 0", "LEVEL 15", "OK"} << QStringList {};
    QTest::newRow("about window") << "about" << QStringList {"Kelvarin QX 1.2"} << QStringList {};
}

void TestAccessible::onlyWhatIsShown()
{
    QFETCH(QString, state);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    fixture::Game g;
    g->show();
    QWidget* w = g.w.get();
    std::unique_ptr<QDialog> dialog;
    if (state == QLatin1String("running") || state == QLatin1String("paused"))
        g->cmdStart_Click();
    if (state == QLatin1String("paused"))
        g->cmdStart_Click();
    if (state == QLatin1String("over")) {
        g->cmdStart_Click();
        g.settle(QStringList(15, "#########."));
        g->Timer1_Timer();
        while (g->nEndTick < 30)
            g->timeEnd_Timer();
    }
    const QString cWindow = state == QLatin1String("name")    ? QStringLiteral("frmScoreName")
                            : state == QLatin1String("level") ? QStringLiteral("frmLevel")
                            : state == QLatin1String("about") ? QStringLiteral("frmAbout")
                                                              : QString();
    dialog = fixture::smallWindow(cWindow, g.w.get());
    if (dialog) {
        dialog->show();
        w = dialog.get();
    }

    const QList<Node> a = tree(w);
    QStringList aNames;
    for (const Node& n : a) {
        aNames << n.cName;
        // A list's entries scrolled out of view are still its entries.
        QVERIFY2(!n.bInvisible || n.role == QAccessible::ListItem,
                 qPrintable(QStringLiteral("hidden in the tree: ") + n.cName));
        QVERIFY2(!n.cName.isEmpty() || namedByRole(n.role),
                 qPrintable(QStringLiteral("unnamed object of role %1").arg(n.role)));
        QVERIFY2(n.cName == n.cName.simplified(), qPrintable(QStringLiteral("odd spacing: \"%1\"").arg(n.cName)));
    }
    for (const QString& c : present)
        QVERIFY2(aNames.contains(c), qPrintable(QStringLiteral("missing: %1 in %2").arg(c, aNames.join(" | "))));
    for (const QString& c : absent)
        QVERIFY2(!aNames.contains(c), qPrintable(QStringLiteral("not shown, yet in the tree: ") + c));
}

QTEST_MAIN(TestAccessible)
#include "tst_accessible.moc"
