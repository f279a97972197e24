// SPDX-License-Identifier: MIT
// Keys from a real keyboard on a real X server (the test runs under its own,
// started by xvfb-run): the digit row with and without Shift on a US and on a
// French layout, where the digits need Shift, the menu bar worked from the
// keyboard during a game, its active title as the screen shows it, and New
// Game while rows blink, in both builds. Keys are typed with xdotool, layouts
// set with setxkbmap; each step waits until the game or the menu shows the key.
#include "gamefixture.h"

#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QTest>

namespace {

bool run(const QString& cProgram, const QStringList& aArgs)
{
    return QProcess::execute(cProgram, aArgs) == 0;
}

// Types keys as xdotool names them: keysyms, "shift+1", or bare keycodes.
bool type(const QStringList& aKeys)
{
    return run(QStringLiteral("xdotool"),
               QStringList {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("0")} + aKeys);
}

// The menu bar's titles that the screen shows marked: most of a title's
// pixels in the highlight colour.
QList<QAction*> markedTitles(QMenuBar* mb)
{
    const QColor cMark = mb->palette().color(QPalette::Active, QPalette::Highlight);
    const QPoint pAt = mb->mapTo(mb->window(), QPoint(0, 0));
    const QImage img = mb->screen()
                           ->grabWindow(mb->window()->winId(), pAt.x(), pAt.y(), mb->width(), mb->height())
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
    QList<QAction*> aMarked;
    for (QAction* a : mb->actions()) {
        const QRect r = mb->actionGeometry(a);
        int nMarked = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                nMarked += QColor(img.pixel(x, y)) == cMark;
        if (nMarked * 2 > r.width() * r.height())
            aMarked << a;
    }
    return aMarked;
}

// A running game in an active window, its piece where it entered.
struct Playing {
    Playing()
    {
        g.w->show();
        g.w->activateWindow();
        bActive = QTest::qWaitForWindowActive(g.w.get());
        g->cmdStart_Click();
        // Gravity runs but does not fire during the test: the piece moves
        // by the keys alone.
        g->Timer1.setInterval(24 * 3600 * 1000);
    }
    fixture::Game g {{3, 3, 3, 3}};
    bool bActive = false;
};

} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup() { run(QStringLiteral("setxkbmap"), {QStringLiteral("us")}); }
    void digitRow_data();
    void digitRow();
    void menuFromTheKeyboard();
    void newGameWhileRowsBlink_data();
    void newGameWhileRowsBlink();
};

void TestKeyboard::initTestCase()
{
    game::applyLook();
    QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
    QVERIFY2(run(QStringLiteral("xdotool"), {QStringLiteral("version")}), "xdotool is missing: run tools/setup.sh");
}

void TestKeyboard::digitRow_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("keys"); // what is typed
    QTest::addColumn<QString>("effect");
    QTest::newRow("US: digit 1") << "us" << QStringList {"1"} << "left";
    QTest::newRow("US: Shift+1 types !") << "us" << QStringList {"shift+1"} << "left";
    QTest::newRow("US: Shift+3 types #") << "us" << QStringList {"shift+3"} << "right";
    QTest::newRow("US: Shift+5 types %") << "us" << QStringList {"shift+5"} << "turn";
    QTest::newRow("US: Shift+2 types @") << "us" << QStringList {"shift+2"} << "down";
    QTest::newRow("US: Shift+4 types $, left out") << "us" << QStringList {"shift+4"} << "none";
    QTest::newRow("US: keypad 1, Num Lock on") << "us" << QStringList {"KP_1"} << "left";
    QTest::newRow("US: keypad 1, Num Lock off (End)") << "us" << QStringList {"KP_End"} << "left";
    QTest::newRow("US: keypad 4, Num Lock on, left out") << "us" << QStringList {"KP_4"} << "none";
    // Shift turns a keypad key to its other meaning; the game takes it as
    // it is without Shift.
    QTest::newRow("US: keypad 1, Shift, Num Lock on") << "us" << QStringList {"shift+KP_1"} << "left";
    QTest::newRow("US: keypad 4, Shift, Num Lock on, left out") << "us" << QStringList {"shift+KP_4"} << "none";
    QTest::newRow("US: keypad 4, Shift, Num Lock off (Left)") << "us" << QStringList {"shift+KP_Left"} << "left";
    QTest::newRow("US: keypad 5, Shift, Num Lock off") << "us" << QStringList {"shift+KP_Begin"} << "turn";
    // On the French layout the digit row types &, é, ", ', ( unshifted and
    // the digits with Shift; keycodes 10 to 14 are its keys 1 to 5.
    QTest::newRow("French: the row's 1 types &") << "fr" << QStringList {"10"} << "left";
    QTest::newRow("French: the row's 3 types \"") << "fr" << QStringList {"12"} << "right";
    QTest::newRow("French: the row's 5 types (") << "fr" << QStringList {"14"} << "turn";
    QTest::newRow("French: the row's 2 types \u00e9") << "fr" << QStringList {"11"} << "down";
    QTest::newRow("French: Shift with the row's 1 types 1") << "fr" << QStringList {"shift+10"} << "left";
    QTest::newRow("French: the row's 4 types ', left out") << "fr" << QStringList {"13"} << "none";
    QTest::newRow("French: ! has a key of its own, no digit") << "fr" << QStringList {"exclam"} << "none";
}

void TestKeyboard::digitRow()
{
    QFETCH(QString, layout);
    QFETCH(QStringList, keys);
    QFETCH(QString, effect);
    QVERIFY(run(QStringLiteral("setxkbmap"), {layout}));
    Playing p;
    QVERIFY(p.bActive);
    game::Form1& w = *p.g;
    // Enter typed after the key pauses the game, which shows that the key
    // has arrived.
    QVERIFY(type(keys + QStringList {QStringLiteral("Return")}));
    QTRY_COMPARE(fixture::runState(w), QString("Paused"));
    QCOMPARE(int(w.nLR), effect == "left" ? -1 : effect == "right" ? 1 : 0);
    QCOMPARE(int(w.nObjForm), effect == "turn" ? 2 : 1);
    QCOMPARE(int(w.nUD), effect == "down" ? 15 : 16);
}

void TestKeyboard::menuFromTheKeyboard()
{
    Playing p;
    QVERIFY(p.bActive);
    game::Form1& w = *p.g;
    QMenuBar* mb = w.menuBar();
    auto untouched = [&] {
        return w.nLR == 0 && w.nObjForm == 1 && w.nUD == 16 && fixture::runState(w) == QLatin1String("Running")
               && w.Timer1.isActive();
    };

    // A tap of Alt: the menu bar takes the keys, the game none of them.
    QVERIFY(type({"alt"}));
    QTRY_VERIFY(mb->hasFocus());
    QCOMPARE(mb->activeAction(), w.mnuFile->menuAction());
    // The active title shows it: the first, then the one Right moves to.
    using Titles = QList<QAction*>;
    QTRY_COMPARE(markedTitles(mb), Titles {w.mnuFile->menuAction()});
    QVERIFY(type({"1", "3", "5", "2", "KP_1", "KP_2", "KP_End", "shift+1", "Right"}));
    QTRY_COMPARE(mb->activeAction(), w.mnuView->menuAction());
    QTRY_COMPARE(markedTitles(mb), Titles {w.mnuView->menuAction()});
    QVERIFY(untouched());
    QVERIFY(type({"Left", "Return"}));
    QTRY_COMPARE(QApplication::activePopupWidget(), w.mnuFile);
    QVERIFY(untouched());
    QVERIFY(type({"Down"}));
    QTRY_COMPARE(w.mnuFile->activeAction(), w.mnuFilePause);
    QVERIFY(type({"Right"}));
    QTRY_COMPARE(QApplication::activePopupWidget(), w.mnuView);
    // Escape closes the menu, and again leaves the menu bar.
    QVERIFY(type({"Escape"}));
    QTRY_VERIFY(!QApplication::activePopupWidget() && mb->hasFocus());
    QVERIFY(type({"Escape"}));
    QTRY_VERIFY(!mb->hasFocus());
    QTRY_COMPARE(markedTitles(mb), Titles {});
    QVERIFY(untouched());
    QVERIFY(type({"Right"}));
    QTRY_COMPARE(int(w.nLR), 1);

    // F10 makes the menu bar active and leaves it again.
    QVERIFY(type({"F10"}));
    QTRY_VERIFY(mb->hasFocus());
    QTRY_COMPARE(markedTitles(mb), Titles {w.mnuFile->menuAction()});
    QVERIFY(type({"Left", "Down"}));
    QTRY_COMPARE(QApplication::activePopupWidget(), w.mnuHelp);
    QVERIFY(type({"Escape"}));
    QTRY_VERIFY(!QApplication::activePopupWidget() && mb->hasFocus());
    QVERIFY(type({"F10"}));
    QTRY_VERIFY(!mb->hasFocus());
    QTRY_COMPARE(markedTitles(mb), Titles {});
    QVERIFY(type({"Left"}));
    QTRY_COMPARE(int(w.nLR), 0);

    // Alt and a menu's letter open it from the well; the game runs on.
    QVERIFY(type({"alt+v"}));
    QTRY_COMPARE(QApplication::activePopupWidget(), w.mnuView);
    QVERIFY(untouched());
    // Escape closes it to the menu bar, and again leaves that.
    QVERIFY(type({"Escape"}));
    QTRY_VERIFY(!QApplication::activePopupWidget() && mb->hasFocus());
    QVERIFY(type({"Escape"}));
    QTRY_VERIFY(!mb->hasFocus());
    QVERIFY(type({"Return"}));
    QTRY_COMPARE(fixture::runState(w), QString("Paused"));
}

void TestKeyboard::newGameWhileRowsBlink_data()
{
    QTest::addColumn<bool>("earlier"); // build 1.2, the other the game's own
    QTest::newRow("build 1.2.1") << false;
    QTest::newRow("build 1.2") << true;
}

void TestKeyboard::newGameWhileRowsBlink()
{
    // Ctrl+N while a completed row blinks, and START a while after the blink
    // would have ended: the blink ends with the game, and START then begins
    // a clean one.
    QFETCH(bool, earlier);
    fixture::Game g({1, 3, 2, 4}, earlier ? game::kBuild12 : game::kBuild121);
    game::Form1& w = *g;
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.nUserFlash = true;
    QVERIFY(type({"Return"}));
    QTRY_COMPARE(fixture::runState(w), QString("Running"));
    // The straight piece falls by the Down key alone, 16 rows and a lock
    // that completes row 1, in a game of 120 points and 3 rows so far.
    w.Timer1.setInterval(24 * 3600 * 1000);
    w.nScore = 120;
    w.nLines = 3;
    w.SLL(0);
    g.settle({"###....###"});
    QVERIFY(type(QStringList(17, QStringLiteral("Down"))));
    QTRY_COMPARE(fixture::runState(w), QString("Clearing rows"));
    util::nStartLevel = 2;
    QVERIFY(type({"ctrl+n"}));
    QTRY_COMPARE(fixture::runState(w), QString("Ready"));
    QTest::qWait(8 * 140 + 400);

    QCOMPARE(fixture::runState(w), QString("Ready"));
    QVERIFY(!w.Timer1.isEnabled() && !w.TimeFlash.isEnabled() && !w.timeEnd.isEnabled());
    QCOMPARE(g.boardRows(20), QStringList(20, ".........."));
    QCOMPARE(g.displayRows(20), QStringList(20, ".........."));
    for (int t = 1; t <= 7; ++t) {
        QVERIFY(w.aFalling[static_cast<std::size_t>(t)]->isHidden());
        QVERIFY(w.aPreview[static_cast<std::size_t>(t)]->isHidden());
    }
    QCOMPARE(w.lblScore->text(), QString("120"));
    QCOMPARE(w.lblLevel->text(), QString("2"));
    QCOMPARE(w.lblLines->text(), QString("3"));

    QVERIFY(type({"Return"}));
    QTRY_COMPARE(fixture::runState(w), QString("Running"));
    QCOMPARE(int(w.nLevel), 2);
    QCOMPARE(w.Timer1.interval(), 785);
    QCOMPARE(w.lblScore->text(), QString("0"));
    QCOMPARE(w.lblLevel->text(), QString("2"));
    QCOMPARE(w.lblLines->text(), QString("0"));
    QCOMPARE(w.cMas, QString("ctlBlock1"));
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
