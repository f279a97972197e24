// SPDX-License-Identifier: MIT
// Play through the window's own handlers: timer ticks, clicks, keys and menu
// actions, with a scripted piece sequence. Checks the fields, the counters,
// the timers and what the displays and sprites show.
#include "gamefixture.h"

#include "platform/keys.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

using fixture::kLight;
using fixture::kMid;

// The QStringList constructor taking a count and a value gives n equal rows, so
// rowsOf("#########.", 15) is a stack 15 rows high. Column 10 stays open in it, so none of the
// rows is complete.
QStringList rowsOf(const QString& s, int n)
{
    // The count comes first and the value second, the reverse of this function's own parameters.
    return QStringList(n, s);
}

// Ticks the gravity until the falling piece locks: a tick that does not move
// it one row down.
int tickUntilLock(game::Form1& w)
{
    // The bound turns a piece that falls for ever into a -1 instead of a hung test; from the
    // highest entry row, 17, a lock needs far fewer ticks.
    for (int n = 1; n < 100; ++n) {
        const int nBefore = w.nUD;
        // Copied before the tick, because afterwards fallingSprite() may return the sprite of the
        // next piece.
        const QPoint pBefore = w.fallingSprite()->pos();
        const QString cBefore = w.cMas;
        w.Timer1_Timer();
        // All three parts are needed. When the next piece has the same type, cMas stays equal and
        // only nUD and the position give the lock away. One row is 28 pixels, so a plain fall
        // lowers nUD by 1 and raises y by 28.
        if (!(w.nUD == nBefore - 1 && w.cMas == cBefore && w.fallingSprite()->pos() == pBefore + QPoint(0, 28)))
            return n;
    }
    return -1;
}

// Lets nMs milliseconds of play pass as the event loop would: each enabled
// timer's handler runs once per interval, counted from when it was enabled.
void passTime(game::Form1& w, int nMs)
{
    struct Clock {
        platform::Timer& t;
        void (game::Form1::*pTick)();
        int nSince = 0;
    };
    std::array<Clock, 3> a {{{w.Timer1, &game::Form1::Timer1_Timer},
                             {w.TimeFlash, &game::Form1::TimeFlash_Timer},
                             {w.timeEnd, &game::Form1::timeEnd_Timer}}};
    for (int ms = 0; ms < nMs; ++ms)
        for (Clock& c : a) {
            if (!c.t.isActive()) {
                c.nSince = 0;
            } else if (++c.nSince >= c.t.interval()) {
                c.nSince = 0;
                (w.*c.pTick)();
            }
        }
}

} // namespace

class TestGame : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test, so that every window built later already has the game's
    // look.
    void initTestCase() { game::applyLook(); }
    // Runs before every test and every data row. nStartLevel is a global that several tests change
    // and that outlives the fixture, so without this reset a level chosen in one row would alter
    // the points and speeds of the next.
    void init() { util::nStartLevel = 0; }

    void scoring_data();
    void scoring();
    void speedTable_data();
    void speedTable();
    void startShowsCounters();
    void entryPlaces_data();
    void entryPlaces();
    void pieceFallsAndLocks();
    void lockOnSettledCell();
    void sameTypeTwice();
    void previewOff();
    void lineClear_data();
    void lineClear();
    void flashSwitchedOffWhileBlinking();
    void states_data();
    void states();
    void pauseContinueTakesAStep();
    void newGameWhilePausedRunsOneStep_data();
    void newGameWhilePausedRunsOneStep();
    void newGameEndsTheBlink_data();
    void newGameEndsTheBlink();
    void startDuringEndAnimation();
    void moves_data();
    void moves();
    void keysThroughEvents_data();
    void keysThroughEvents();
    void keysByTheKeyItself_data();
    void keysByTheKeyItself();
    void downKeyOnlyWhileRunning();
    void menuTakesTheKeyboard_data();
    void menuTakesTheKeyboard();
    void enterAndShortcuts();
    void levelChosenDuringGame();
};

// Rows for a direct call of SLL. Points are 40, 100 or 1200 for one, two or four rows, times the
// level before the lock plus 1: two rows at level 2 give 100 * 3 = 300. The level then becomes the
// new row total divided by 10, rounded down, but only if that exceeds the start level and is not
// above 20; otherwise level and interval stay as they were.
void TestGame::scoring_data()
{
    QTest::addColumn<int>("startLevel");
    QTest::addColumn<int>("level");  // before the lock
    QTest::addColumn<int>("lines");  // before the lock
    QTest::addColumn<int>("rows");   // removed by the lock
    QTest::addColumn<int>("points"); // added
    QTest::addColumn<int>("newLevel");
    QTest::addColumn<int>("interval"); // Timer1's afterwards; 999 = left as it was

    QTest::newRow("one row at level 0") << 0 << 0 << 0 << 1 << 40 << 0 << 999;
    QTest::newRow("one row at level 3") << 3 << 3 << 5 << 1 << 160 << 3 << 999;
    QTest::newRow("four rows at level 0") << 0 << 0 << 0 << 4 << 1200 << 0 << 999;
    // The total passes 10 within one lock: the points still use level 0, 1200 * 1, and only then
    // does 12 / 10 make the level 1.
    QTest::newRow("8 to 12 rows scores at level 0, then level 1") << 0 << 0 << 8 << 4 << 1200 << 1 << 810;
    QTest::newRow("start 1: still level 1 at 19 rows") << 1 << 1 << 18 << 1 << 80 << 1 << 999;
    QTest::newRow("start 1: level 2 at 20 rows") << 1 << 1 << 19 << 1 << 80 << 2 << 785;
    QTest::newRow("start 1: level 3 at 30 rows") << 1 << 2 << 28 << 2 << 300 << 3 << 715;
    QTest::newRow("start 15: still 15 at 159 rows") << 15 << 15 << 158 << 1 << 640 << 15 << 999;
    QTest::newRow("start 15: 16 at 160 rows") << 15 << 15 << 159 << 1 << 640 << 16 << 40;
    QTest::newRow("start 15: 20 at 200 rows") << 15 << 19 << 199 << 1 << 800 << 20 << 5;
    // 129 / 10 is 12, which does not exceed the start level 12, so the level stays at 7, below the
    // start level. One more row makes 13 and the level jumps by six, as the next row of the table
    // shows.
    QTest::newRow("start raised to 12 keeps level 7 at 129") << 12 << 7 << 128 << 1 << 320 << 7 << 999;
    QTest::newRow("start raised to 12: level 13 at 130") << 12 << 7 << 129 << 1 << 320 << 13 << 70;
    // The level can also go down: 13 / 10 is 1, above the start level 0, so 1 replaces the running
    // level 10. The points were still taken at level 10, 40 * 11 = 440.
    QTest::newRow("start lowered to 0: level 1 at 13 rows") << 0 << 10 << 12 << 1 << 440 << 1 << 810;
    QTest::newRow("four rows at level 20") << 20 << 20 << 100 << 4 << 25200 << 20 << 999;
    // 210 / 10 is 21, past the last level with a speed, so level 20 and its interval are kept
    // while score and rows still count.
    QTest::newRow("210 rows and more: no change") << 0 << 20 << 209 << 1 << 840 << 20 << 999;
    QTest::newRow("no rows at a start") << 5 << 5 << 0 << 0 << 0 << 5 << 999;
}

// Sets the counters by hand and calls SLL once, without a piece in play. The score starts at 1000
// so that a result that replaces the score instead of adding to it is seen.
void TestGame::scoring()
{
    QFETCH(int, startLevel);
    QFETCH(int, level);
    QFETCH(int, lines);
    QFETCH(int, rows);
    QFETCH(int, points);
    QFETCH(int, newLevel);
    QFETCH(int, interval);
    fixture::Game g;
    // The start level is a global and not part of the window, so it is set beside the window's own
    // fields; SLL compares the row total with it.
    util::nStartLevel = static_cast<std::int16_t>(startLevel);
    g->nLevel = static_cast<std::int16_t>(level);
    g->nLines = static_cast<std::int16_t>(lines);
    g->nScore = 1000;
    // 999 is not in the speed table, whose slowest entry is 870, so finding it afterwards proves
    // that SLL left the interval alone.
    g->Timer1.setInterval(999);
    g->SLL(static_cast<std::int16_t>(rows));
    QCOMPARE(g->nScore, 1000 + points);
    QCOMPARE(int(g->nLines), lines + rows);
    QCOMPARE(int(g->nLevel), newLevel);
    QCOMPARE(g->Timer1.interval(), interval);
    // The labels must follow within the same call; nothing repaints or ticks between SLL and these
    // checks.
    QCOMPARE(g->lblScore->text(), QString::number(1000 + points));
    QCOMPARE(g->lblLevel->text(), QString::number(newLevel));
    QCOMPARE(g->lblLines->text(), QString::number(lines + rows));
}

// The levels 0 to 20 each have an interval, and the two rows just outside that range, -1 and 21,
// expect 0. The steps are uneven, so each level is listed instead of being worked out.
void TestGame::speedTable_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("interval"); // ms; 0 where a level has none
    QTest::newRow("level 0, the slowest") << 0 << 870;
    QTest::newRow("level 1") << 1 << 810;
    QTest::newRow("level 2, only 25 ms faster") << 2 << 785;
    QTest::newRow("level 3") << 3 << 715;
    QTest::newRow("level 4") << 4 << 630;
    QTest::newRow("level 5") << 5 << 540;
    QTest::newRow("level 6, the largest step") << 6 << 430;
    QTest::newRow("level 7") << 7 << 340;
    QTest::newRow("level 8") << 8 << 265;
    QTest::newRow("level 9") << 9 << 195;
    QTest::newRow("level 10") << 10 << 170;
    QTest::newRow("level 11") << 11 << 145;
    QTest::newRow("level 12") << 12 << 110;
    QTest::newRow("level 13") << 13 << 70;
    QTest::newRow("level 14") << 14 << 60;
    QTest::newRow("level 15, the highest start the level window offers") << 15 << 50;
    QTest::newRow("level 16") << 16 << 40;
    QTest::newRow("level 17") << 17 << 30;
    QTest::newRow("level 18") << 18 << 20;
    QTest::newRow("level 19") << 19 << 10;
    QTest::newRow("level 20, the fastest") << 20 << 5;
    QTest::newRow("level -1 has none") << -1 << 0;
    QTest::newRow("level 21 has none") << 21 << 0;
}

// Looks the level up in the static table first, then starts a game at that level to show that
// START puts the same value into Timer1.
void TestGame::speedTable()
{
    QFETCH(int, level);
    QFETCH(int, interval);
    QCOMPARE(game::Form1::lSpeed(level), interval);
    // The rows for levels -1 and 21 end here: 0 is no interval a game could fall at.
    if (interval == 0)
        return;
    // A game started at the level falls at that interval.
    fixture::Game g;
    // Set before START, which takes the level for the new game from this global.
    util::nStartLevel = static_cast<std::int16_t>(level);
    g->cmdStart_Click();
    QCOMPARE(g->Timer1.interval(), interval);
}

// START at level 4 must fill all three labels, set the interval for that level, 630 ms, run the
// gravity and take away the start frame.
void TestGame::startShowsCounters()
{
    fixture::Game g;
    util::nStartLevel = 4;
    g->cmdStart_Click();
    QCOMPARE(g->lblScore->text(), QString("0"));
    QCOMPARE(g->lblLevel->text(), QString("4"));
    QCOMPARE(g->lblLines->text(), QString("0"));
    QCOMPARE(g->Timer1.interval(), 630);
    QVERIFY(g->Timer1.isActive());
    // isHidden reads the widget's own hidden flag, so the check works although the window is never
    // put on the screen; isVisible would be false in any case.
    QVERIFY(g->startFrame->isHidden());
}

// The sprite positions differ by type, but every piece enters with its top cells in row 17. nUD is
// the lowest row: the flat straight is one row high and has 17, the others are two rows high and
// have 16.
void TestGame::entryPlaces_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("pos"); // pixels
    QTest::addColumn<int>("nUD");
    QTest::newRow("straight") << 1 << "ctlLine1" << QPoint(112, -28) << 17;
    QTest::newRow("square") << 2 << "ctlBlock1" << QPoint(140, 28) << 16;
    QTest::newRow("T") << 3 << "ctlT1" << QPoint(112, 0) << 16;
    QTest::newRow("L") << 4 << "ctl11" << QPoint(112, 0) << 16;
    QTest::newRow("J") << 5 << "ctl71" << QPoint(112, 0) << 16;
    QTest::newRow("Z") << 6 << "ctlZ1" << QPoint(112, 28) << 16;
    QTest::newRow("S") << 7 << "ctlS1" << QPoint(112, 28) << 16;
}

void TestGame::entryPlaces()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QPoint, pos);
    QFETCH(int, nUD);
    // The next type is the following one, with 7 wrapping round to 1, so falling piece and preview
    // always differ and cannot be mistaken for each other.
    fixture::Game g({type, type % 7 + 1});
    g->cmdStart_Click();
    QCOMPARE(g->cMas, name);
    QCOMPARE(int(g->nObj), type);
    QCOMPARE(int(g->nObjForm), 1);
    QCOMPARE(int(g->nLR), 0);
    QCOMPARE(int(g->nUD), nUD);
    QCOMPARE(int(g->nUDc), 0);
    QCOMPARE(g->fallingSprite()->pos(), pos);
    QVERIFY(!g->fallingSprite()->isHidden());
    // The preview shows the piece after it, and only that one.
    QCOMPARE(int(g->nObjNext), type % 7 + 1);
    // aPreview has one widget per type, indexed from 1, so going through all seven also catches
    // one left visible by mistake.
    for (int t = 1; t <= 7; ++t)
        QCOMPARE(g->aPreview[t]->isHidden(), t != type % 7 + 1);
}

// Follows a T from its entry to the floor and checks the change of piece: board and display must
// agree on the settled cells, the old sprite must go, and the next piece and preview must move up
// by one.
void TestGame::pieceFallsAndLocks()
{
    fixture::Game g({3, 2, 6});
    g->nUserFlash = false;
    g->cmdStart_Click();
    const QPoint p0 = g->fallingSprite()->pos();
    g->Timer1_Timer();
    QCOMPARE(int(g->nUD), 15);
    QCOMPARE(g->fallingSprite()->pos(), p0 + QPoint(0, 28));
    // Down to the floor: the T stands on row 1 after 15 steps and locks at the 16th tick.
    QCOMPARE(tickUntilLock(*g), 15);
    // The board is what the rules read and the display is what the player sees; they are stored
    // apart, so both are compared.
    QCOMPARE(g.boardRows(2), (QStringList {"...###....", "....#....."}));
    QCOMPARE(g.displayRows(2), (QStringList {"...###....", "....#....."}));
    QCOMPARE(g->ctlGrid1->cell(5, 1).cFill, kLight);
    // The square entered at once; the preview shows the Z.
    QCOMPARE(g->cMas, QString("ctlBlock1"));
    QVERIFY(g->aFalling[3]->isHidden());
    QVERIFY(!g->aFalling[2]->isHidden());
    QVERIFY(!g->aPreview[6]->isHidden() && g->aPreview[2]->isHidden());
}

// The square enters in rows 16 and 17 with the stack directly below it, so the very first tick
// locks it.
void TestGame::lockOnSettledCell()
{
    fixture::Game g({2, 2});
    g->cmdStart_Click();
    g.settle(rowsOf("....#.....", 15));
    // The square stands in columns 5 and 6 from row 16 up; row 15 of column 5 is taken.
    QCOMPARE(tickUntilLock(*g), 1);
    // Row 17 comes first, so the first three entries are rows 17, 16 and 15: the square's two rows
    // and the top of the stack.
    QCOMPARE(g.boardRows(17).mid(0, 3), (QStringList {"....##....", "....##....", "....#....."}));
    QCOMPARE(g->ctlGrid1->cell(5, 16).cFill, kMid);
}

// There is one falling sprite per type, so a second T reuses the widget that has just locked. The
// turn before the lock leaves it in form 2, which must not carry over to the new piece.
void TestGame::sameTypeTwice()
{
    fixture::Game g({3, 3, 3});
    g->cmdStart_Click();
    g->ButA();
    QCOMPARE(g->aFalling[3]->nForm, std::int16_t(2));
    // Here cMas is the same before and after the lock; tickUntilLock notices the change by nUD and
    // the position.
    tickUntilLock(*g);
    // The same sprite is back at the top, in form 1 and shown.
    QCOMPARE(g->cMas, QString("ctlT1"));
    QCOMPARE(g->aFalling[3]->nForm, std::int16_t(1));
    QCOMPARE(g->aFalling[3]->pos(), QPoint(112, 0));
    QVERIFY(!g->aFalling[3]->isHidden());
    // The window keeps the form in nObjForm beside the sprite's own nForm, so both have to be back
    // at 1.
    QCOMPARE(int(g->nObjForm), 1);
}

// Switching the preview off hides the pictures but not the draw: the next piece is still chosen
// and kept in nObjNext. That is why switching it on in mid-game can show the 5 at once.
void TestGame::previewOff()
{
    fixture::Game g({1, 5});
    g->mnuOptionsPre->trigger();
    QVERIFY(!g->nUserPre);
    g->cmdStart_Click();
    QCOMPARE(int(g->nObjNext), 5);
    for (int t = 1; t <= 7; ++t)
        QVERIFY(g->aPreview[t]->isHidden());
    g->mnuOptionsPre->trigger();
    QVERIFY(g->nUserPre);
    QVERIFY(!g->aPreview[5]->isHidden());
}

// Each board comes twice, once with blinking and once without, and must end in the same rows and
// points. The rows stand top first, so the last string is row 1; "before" and "after" have the
// same length so that they can be compared row by row.
void TestGame::lineClear_data()
{
    QTest::addColumn<bool>("flash");
    QTest::addColumn<int>("type");           // the piece that completes the rows, dropped straight down
    QTest::addColumn<bool>("turn");          // turned once before it falls
    QTest::addColumn<QStringList>("before"); // rows top first, the last is row 1
    QTest::addColumn<QList<int>>("full");
    QTest::addColumn<QStringList>("after"); // the same rows afterwards
    QTest::addColumn<int>("points");

    // The flat straight falls in columns 4 to 7 and fills the gap in row 1. The lone cell of row 2
    // then drops to row 1.
    const QStringList one {"#.........", "###....###"};
    const QStringList oneAfter {"..........", "#........."};
    QTest::newRow("one row, blinking") << true << 1 << false << one << QList<int> {1} << oneAfter << 40;
    QTest::newRow("one row, at once") << false << 1 << false << one << QList<int> {1} << oneAfter << 40;

    // An upright straight in column 5 completes rows 1 and 3; row 2 stays.
    const QStringList two {"..#.......", "####.#####", "##.#.#####", "####.#####"};
    const QStringList twoAfter {"..........", "..........", "..#.#.....", "##.#######"};
    QTest::newRow("rows 1 and 3 apart, blinking") << true << 1 << true << two << QList<int> {1, 3} << twoAfter << 100;
    QTest::newRow("rows 1 and 3 apart, at once") << false << 1 << true << two << QList<int> {1, 3} << twoAfter << 100;

    // The straight takes rows 1 to 4 of column 5 and completes all four, so row 5 with its single
    // cell drops four rows at once.
    const QStringList four {"...#......", "####.#####", "####.#####", "####.#####", "####.#####"};
    const QStringList fourAfter {"..........", "..........", "..........", "..........", "...#......"};
    QTest::newRow("four rows, blinking") << true << 1 << true << four << QList<int> {1, 2, 3, 4} << fourAfter << 1200;
    QTest::newRow("four rows, at once") << false << 1 << true << four << QList<int> {1, 2, 3, 4} << fourAfter << 1200;
}

// Drops the piece, steps through the blink by hand if there is one, and then makes the same final
// checks for both ways, so any difference between them shows.
void TestGame::lineClear()
{
    QFETCH(bool, flash);
    QFETCH(int, type);
    QFETCH(bool, turn);
    QFETCH(QStringList, before);
    QFETCH(QList<int>, full);
    QFETCH(QStringList, after);
    QFETCH(int, points);
    fixture::Game g({type, 2, 6});
    g->nUserFlash = flash;
    g->cmdStart_Click();
    g.settle(before);
    if (turn)
        g->ButA();
    // The piece settles on the stack or in its gap.
    const int n = tickUntilLock(*g);
    // A -1 would mean that the piece never locked, and the checks below would then be about the
    // wrong moment.
    QVERIFY(n > 0);
    const int top = int(before.size());
    if (flash) {
        QVERIFY(g->TimeFlash.isActive());
        // Gravity is off while rows blink, so no new piece can fall into rows that are still to be
        // closed up.
        QVERIFY(!g->Timer1.isEnabled());
        QCOMPARE(fixture::runState(*g), QString("Clearing rows"));
        // The rows are empty in the board already, still drawn by the display.
        for (int r : full) {
            // The lock empties the full rows in nGrid straight away, while ctlGrid1 goes on
            // drawing them until the blink is over. Board and display differ on purpose during
            // these ticks.
            QVERIFY(!g->nGrid.rowFull(r));
            QVERIFY(g->ctlGrid1->cell(1, r).bShown);
        }
        // Eight ticks make up one blink. ctlGrid21 lies over the well and covers the rows on ticks
        // 1, 3, 5 and 7; tick 8 uncovers them, closes the gaps, scores and lets the next piece in.
        for (int tick = 1; tick <= 8; ++tick) {
            const int nUDBefore = g->nUD;
            g->TimeFlash_Timer();
            // Tick 8 is left out because it ends the blink: nUD then belongs to the new piece and
            // TimeFlash is off.
            if (tick < 8) {
                // Covered on the odd ticks, uncovered on the even ones; nothing falls.
                for (int r : full)
                    QCOMPARE(g->ctlGrid21->cell(3, r).bShown, tick % 2 == 1);
                QCOMPARE(int(g->nUD), nUDBefore);
                QVERIFY(g->TimeFlash.isEnabled());
            }
        }
        for (int r : full)
            QVERIFY(!g->ctlGrid21->cell(3, r).bShown);
        QVERIFY(!g->TimeFlash.isEnabled());
        // Both blink counters must be back at 0, or the next blink would start in the middle of
        // its sequence.
        QCOMPARE(int(g->nFlashTick), 0);
        QCOMPARE(int(g->nFlashVis), 0);
    }
    QCOMPARE(g.boardRows(top), after);
    QCOMPARE(g.displayRows(top), after);
    QCOMPARE(g->nScore, points);
    QCOMPARE(int(g->nLines), int(full.size()));
    QCOMPARE(g->lblLines->text(), QString::number(full.size()));
    QVERIFY(g->Timer1.isActive());
    // The square, second in the queue, has entered at its usual row 16, so the removal led to
    // exactly one new piece.
    QCOMPARE(g->cMas, QString("ctlBlock1"));
    QCOMPARE(int(g->nUD), 16);
}

// The option changes while a row is covered. The next tick must not go on blinking but finish the
// job: uncover the row, remove it, count it once and bring the next piece.
void TestGame::flashSwitchedOffWhileBlinking()
{
    fixture::Game g({1, 2});
    g->cmdStart_Click();
    g.settle({"###....###"});
    tickUntilLock(*g);
    g->TimeFlash_Timer(); // row 1 covered
    QVERIFY(g->ctlGrid21->cell(1, 1).bShown);
    g->mnuOptionsFlash->trigger();
    QVERIFY(!g->nUserFlash);
    g->TimeFlash_Timer();
    // The removal is finished now, once, and the blinking stops uncovered.
    QVERIFY(!g->TimeFlash.isEnabled());
    QVERIFY(!g->ctlGrid21->cell(1, 1).bShown);
    // One row at level 0 is worth 40; 80 here would mean that the row had been counted twice.
    QCOMPARE(g->nScore, 40);
    QCOMPARE(int(g->nLines), 1);
    QCOMPARE(g.boardRows(1), QStringList {".........."});
    QCOMPARE(g->cMas, QString("ctlBlock1"));
}

// Ways to reach each state through the handlers.
enum Setup { Welcome, Ready, Running, Paused, Continued, Clearing, Ending, EndingReset };

// Goes to the state only through the window's handlers, so the timers and menu entries are set as
// in play. cmdStart_Click does a different thing by state: it starts, then pauses, then continues,
// which is why Paused needs two calls and Continued three.
static void reach(fixture::Game& g, Setup s)
{
    game::Form1& w = *g;
    switch (s) {
    case Welcome: return;
    case Ready: w.mnuFileNewGame_Click(); return;
    case Running: w.cmdStart_Click(); return;
    case Paused:
        w.cmdStart_Click();
        w.cmdStart_Click();
        return;
    case Continued:
        w.cmdStart_Click();
        w.cmdStart_Click();
        w.cmdStart_Click();
        return;
    case Clearing:
        w.nUserFlash = true;
        w.cmdStart_Click();
        // Row 2 is complete from the beginning. The T comes to rest on top of it, in rows 3 and 4,
        // and never gets to the gap in row 1; the row check made when it locks still finds row 2.
        g.settle({"##########", "###...####"});
        w.Timer1_Timer(); // the T (entered with its point down) falls ...
        tickUntilLock(w);
        return;
    case Ending:
    case EndingReset:
        w.cmdStart_Click();
        // Fifteen rows up to column 9 fill the well to just below the entry rows. The T locks in
        // rows 16 and 17 and the next T needs the same cells, which ends the game. The open column
        // 10 keeps the rows from being cleared.
        g.settle(rowsOf("#########.", 15));
        w.Timer1_Timer(); // the T locks at once; the next finds its place taken
        if (s == EndingReset)
            for (int k = 0; k < 21; ++k)
                w.timeEnd_Timer();
        return;
    }
}

void TestGame::states_data()
{
    QTest::addColumn<int>("setup");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    QTest::newRow("welcome, START") << int(Welcome) << "start"
                                    << "Welcome"
                                    << "Running";
    QTest::newRow("welcome, New Game") << int(Welcome) << "new"
                                       << "Welcome"
                                       << "Ready";
    QTest::newRow("ready, START") << int(Ready) << "start"
                                  << "Ready"
                                  << "Running";
    QTest::newRow("running, START") << int(Running) << "start"
                                    << "Running"
                                    << "Paused";
    QTest::newRow("running, New Game") << int(Running) << "new"
                                       << "Running"
                                       << "Ready";
    QTest::newRow("running, rows complete, blinking") << int(Running) << "clear-flash"
                                                      << "Running"
                                                      << "Clearing rows";
    QTest::newRow("running, rows complete, at once") << int(Running) << "clear-now"
                                                     << "Running"
                                                     << "Running";
    QTest::newRow("running, entry taken") << int(Running) << "block"
                                          << "Running"
                                          << "Ending";
    QTest::newRow("paused, START") << int(Paused) << "start"
                                   << "Paused"
                                   << "Running";
    QTest::newRow("paused, New Game") << int(Paused) << "new"
                                      << "Paused"
                                      << "Ready";
    QTest::newRow("continued, START pauses again") << int(Continued) << "start"
                                                   << "Running"
                                                   << "Paused";
    QTest::newRow("clearing rows, START") << int(Clearing) << "start"
                                          << "Clearing rows"
                                          << "Clearing rows";
    QTest::newRow("clearing rows, New Game") << int(Clearing) << "new"
                                             << "Clearing rows"
                                             << "Ready";
    QTest::newRow("clearing rows, eighth tick") << int(Clearing) << "flash8"
                                                << "Clearing rows"
                                                << "Running";
    QTest::newRow("ending, START before tick 21") << int(Ending) << "start"
                                                  << "Ending"
                                                  << "Ending";
    QTest::newRow("ending, tick 21 resets") << int(Ending) << "end21"
                                            << "Ending"
                                            << "Ending (reset)";
    QTest::newRow("ending after the reset, tick 41") << int(EndingReset) << "end41"
                                                     << "Ending (reset)"
                                                     << "Ready";
    QTest::newRow("ending after the reset, START") << int(EndingReset) << "start"
                                                   << "Ending (reset)"
                                                   << "Running";
}

// Checks the starting state first, so that a failure in reach is not taken for a fault of the
// event. The events "clear-now" and "clear-flash" use the same board and differ only in
// nUserFlash.
void TestGame::states()
{
    QFETCH(int, setup);
    QFETCH(QString, event);
    QFETCH(QString, before);
    QFETCH(QString, after);
    fixture::Game g({3, 3});
    reach(g, static_cast<Setup>(setup));
    game::Form1& w = *g;
    QCOMPARE(fixture::runState(w), before);
    // The Pause entry is enabled in three states, also in two where START has no effect, so it
    // follows the game under way and not whether a pause is possible.
    QCOMPARE(w.mnuFilePause->isEnabled(), before == "Running" || before == "Clearing rows" || before == "Ending");

    if (event == "start") {
        w.cmdStart_Click();
    } else if (event == "new") {
        w.mnuFileNewGame_Click();
    } else if (event == "clear-flash" || event == "clear-now") {
        w.nUserFlash = event == "clear-flash";
        // The same two rows as in reach: row 2 is already full and is found when the T locks on
        // top of it.
        g.settle({"##########", "###...####"});
        w.Timer1_Timer();
        tickUntilLock(w);
    } else if (event == "block") {
        g.settle(rowsOf("#########.", 15));
        w.Timer1_Timer();
    } else if (event == "flash8") {
        for (int k = 0; k < 8; ++k)
            w.TimeFlash_Timer();
    } else if (event == "end21") {
        for (int k = 0; k < 21; ++k)
            w.timeEnd_Timer();
    } else if (event == "end41") {
        // Twenty ticks on top of the 21 that reach has made for EndingReset give the 41 of the
        // name.
        for (int k = 0; k < 20; ++k)
            w.timeEnd_Timer();
    }
    QCOMPARE(fixture::runState(w), after);
    const bool pauseEnabled = after == "Running" || after == "Clearing rows" || after == "Ending";
    QCOMPARE(w.mnuFilePause->isEnabled(), pauseEnabled);
    // ctlGrid21 covers cells for the pause as well as for blinking rows, so the pause is known by
    // its message too. isVisibleTo asks whether the message would show inside the grid, which
    // works without a window on the screen.
    QCOMPARE(w.ctlGrid21->cell(1, 1).bShown && w.ctlGrid21->message()->isVisibleTo(w.ctlGrid21), after == "Paused");
}

// Tag and caption of the button change with the pause. Continuing makes one gravity step at once:
// nUD goes from 16 to 15 without a timer tick.
void TestGame::pauseContinueTakesAStep()
{
    fixture::Game g({3, 3});
    g->cmdStart_Click();
    g->cmdStart_Click();
    QCOMPARE(g->cmdStart->Tag, QString("114"));
    QVERIFY(!g->ctlGrid21->message()->isHidden());
    // While paused the piece does not fall but still moves sideways.
    g->Form_KeyDown(40);
    QCOMPARE(int(g->nUD), 16);
    g->Form_KeyDown(37);
    QCOMPARE(int(g->nLR), -1);
    g->cmdStart_Click();
    QCOMPARE(int(g->nUD), 15);
    QCOMPARE(g->cmdStart->Tag, QString("0"));
    QCOMPARE(g->cmdStart->text(), QString("&PAUSE"));
    QVERIFY(g->ctlGrid21->message()->isHidden());
    QVERIFY(!g->ctlGrid21->cell(5, 5).bShown);
}

void TestGame::newGameWhilePausedRunsOneStep_data()
{
    QTest::addColumn<bool>("flash");
    QTest::addColumn<int>("score"); // shown after New Game and ever after
    QTest::addColumn<int>("lines");
    // The row goes within the step, before the reset, and is the old game's.
    QTest::newRow("flash off: the step's row is scored at once") << false << 40 << 1;
    // The row's blink begins with the step and ends with the reset.
    QTest::newRow("flash on: the step's blink goes with the well") << true << 0 << 0;
}

void TestGame::newGameWhilePausedRunsOneStep()
{
    QFETCH(bool, flash);
    QFETCH(int, score);
    QFETCH(int, lines);
    fixture::Game g({1, 3, 2});
    g->nUserFlash = flash;
    g->cmdStart_Click();
    g.settle({"###....###"});
    for (int k = 0; k < 16; ++k)
        g->Timer1_Timer();
    QCOMPARE(int(g->nUD), 1);
    g->cmdStart_Click(); // pause on the floor
    g->mnuFileNewGame_Click();
    passTime(*g, 3000);
    QCOMPARE(fixture::runState(*g), QString("Ready"));
    QVERIFY(!g->Timer1.isEnabled() && !g->TimeFlash.isEnabled() && !g->timeEnd.isEnabled());
    QCOMPARE(g.boardRows(1), QStringList {".........."});
    QCOMPARE(g.displayRows(1), QStringList {".........."});
    QVERIFY(!g->ctlGrid21->cell(4, 1).bShown);
    QVERIFY(g->fallingSprite()->isHidden());
    QCOMPARE(g->lblScore->text(), QString::number(score));
    QCOMPARE(g->lblLines->text(), QString::number(lines));
    // The next START begins a proper new game.
    g->cmdStart_Click();
    QCOMPARE(g->nScore, 0);
    QCOMPARE(g->lblScore->text(), QString("0"));
    QCOMPARE(g->cmdStart->text(), QString("&PAUSE"));
}

void TestGame::newGameEndsTheBlink_data()
{
    QTest::addColumn<int>("ticks");     // blink ticks before New Game, of 8
    QTest::addColumn<QString>("start"); // "before" or "after" the blink's end, or "never"
    for (int k = 0; k < 8; ++k) {
        const QString cWhen = k == 0   ? QStringLiteral("New Game as the blink begins")
                              : k == 7 ? QStringLiteral("New Game before the last tick")
                                       : QStringLiteral("New Game after tick %1").arg(k);
        for (const QString cStart : {"before", "after", "never"}) {
            const QString cStartWhen = cStart == "never" ? "START never" : "START " + cStart + " its end";
            QTest::newRow(qPrintable(cWhen + ", " + cStartWhen)) << k << cStart;
        }
    }
}

void TestGame::newGameEndsTheBlink()
{
    QFETCH(int, ticks);
    QFETCH(QString, start);
    // The ended game: 120 points and 3 rows so far, a straight piece about
    // to complete row 1, with the flash on.
    fixture::Game g({1, 3, 2, 4});
    g->nUserFlash = true;
    g->cmdStart_Click();
    g->nScore = 120;
    g->nLines = 3;
    g->SLL(0);
    g.settle({"###....###"});
    tickUntilLock(*g);
    QCOMPARE(fixture::runState(*g), QString("Clearing rows"));
    for (int k = 0; k < ticks; ++k)
        g->TimeFlash_Timer();
    util::nStartLevel = 2; // chosen during the ended game
    g->mnuFileNewGame_Click();

    // The time the blink had left when New Game came: 8 ticks of 140 ms.
    const int nBlinkLeft = (8 - ticks) * 140;
    if (start == "before") {
        passTime(*g, nBlinkLeft - 70);
        g->cmdStart_Click();
    } else if (start == "after") {
        passTime(*g, nBlinkLeft + 70);
        g->cmdStart_Click();
    }
    passTime(*g, 3000);

    // Nothing of the blink's rows: not in the well, not on the overlay.
    QCOMPARE(g.boardRows(20), QStringList(20, ".........."));
    QCOMPARE(g.displayRows(20), QStringList(20, ".........."));
    for (int c = 1; c <= 10; ++c)
        QVERIFY(!g->ctlGrid21->cell(c, 1).bShown);
    QVERIFY(!g->TimeFlash.isEnabled() && !g->timeEnd.isEnabled());
    auto shownPreviews = [&] {
        QList<int> a;
        for (int t = 1; t <= 7; ++t)
            if (!g->aPreview[static_cast<std::size_t>(t)]->isHidden())
                a << t;
        return a;
    };
    auto shownFalling = [&] {
        QStringList a;
        for (int t = 1; t <= 7; ++t)
            if (!g->aFalling[static_cast<std::size_t>(t)]->isHidden())
                a << g->aFalling[static_cast<std::size_t>(t)]->objectName();
        return a;
    };
    if (start == "never") {
        // The well waits for START, the counters as New Game left them.
        QCOMPARE(fixture::runState(*g), QString("Ready"));
        QVERIFY(!g->Timer1.isEnabled());
        QCOMPARE(shownFalling(), QStringList {});
        QCOMPARE(shownPreviews(), QList<int> {});
        QCOMPARE(g->lblScore->text(), QString("120"));
        QCOMPARE(g->lblLevel->text(), QString("2"));
        QCOMPARE(g->lblLines->text(), QString("3"));
        QCOMPARE(g->cmdStart->Tag, QString());
        QVERIFY(!g->mnuFilePause->isEnabled());
        return;
    }
    // START began the game at the starting level with its own first piece,
    // the square, which has fallen three rows at 785 ms a row; the preview
    // shows the piece after it.
    QCOMPARE(fixture::runState(*g), QString("Running"));
    QCOMPARE(g->cmdStart->text(), QString("&PAUSE"));
    QCOMPARE(int(g->nLevel), 2);
    QCOMPARE(g->Timer1.interval(), 785);
    QCOMPARE(g->nScore, 0);
    QCOMPARE(int(g->nLines), 0);
    QCOMPARE(g->lblScore->text(), QString("0"));
    QCOMPARE(g->lblLevel->text(), QString("2"));
    QCOMPARE(g->lblLines->text(), QString("0"));
    QCOMPARE(shownFalling(), QStringList {"ctlBlock1"});
    QCOMPARE(int(g->nUD), 13);
    QCOMPARE(shownPreviews(), QList<int> {4});
}

// A new game may begin while the curtain of the old one is still moving. Gravity and curtain then
// run side by side, and the old game's score must reach the table unchanged by the new one.
void TestGame::startDuringEndAnimation()
{
    fixture::Game g({3, 3, 2, 2});
    util::aScores[4] = {"Dorn", "99999"}; // nothing the test offers qualifies
    g->cmdStart_Click();
    g->nScore = 640;
    g.settle(QStringList(15, "#########."));
    g->Timer1_Timer();
    // After the 21st tick START is accepted again and the game-over display is up, which START has
    // to take away.
    for (int k = 0; k < 21; ++k)
        g->timeEnd_Timer();
    QVERIFY(g->ctlGrid1->isOverShown());
    g->cmdStart_Click();
    QVERIFY(!g->ctlGrid1->isOverShown());
    QVERIFY(g->Timer1.isActive() && g->timeEnd.isActive());
    // Both run side by side. The curtain finishes and the table is offered
    // the score the ended game had, not the new game's.
    g->Timer1_Timer();
    // Gives the new game a score of its own, so that 640 in nFinalScore can only come from the
    // game that ended.
    g->nScore = 40;
    // Ticks 22 to 41, the last of which stops timeEnd.
    for (int k = 0; k < 20; ++k)
        g->timeEnd_Timer();
    QVERIFY(!g->timeEnd.isEnabled());
    QCOMPARE(util::nFinalScore, 640);
    QVERIFY(g->Timer1.isActive());
}

// Positions for one move each. The sum nUD + nUDc is the lowest row of the piece: a T in form 3 on
// the floor has 0 + 1 = 1. nLR counts columns from the entry place, so the square, in columns 5
// and 6 at 0, touches the left wall at -4 and the right one at 4.
void TestGame::moves_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("udc"); // the form's row correction
    QTest::addColumn<int>("lr");
    QTest::addColumn<int>("ud");
    QTest::addColumn<QStringList>("board"); // rows top first, last is row 1
    QTest::addColumn<QString>("move");      // "left", "right", "turn"
    QTest::addColumn<int>("formAfter");     // of the piece and of its sprite
    QTest::addColumn<int>("udcAfter");
    QTest::addColumn<int>("lrAfter"); // the sprite moves by the same columns

    const QStringList empty {".........."};
    // clang-format off
    QTest::newRow("square at the left wall")                 << 2 << 1 << 0 << -4 << 5 << empty << "left"  << 1 << 0 << -4;
    QTest::newRow("square next to the left wall")            << 2 << 1 << 0 << -3 << 5 << empty << "left"  << 1 << 0 << -4;
    QTest::newRow("square at the right wall")                << 2 << 1 << 0 << 4 << 5 << empty << "right" << 1 << 0 << 4;
    QTest::newRow("square next to the right wall")           << 2 << 1 << 0 << 3 << 5 << empty << "right" << 1 << 0 << 4;
    QTest::newRow("square into a settled cell")              << 2 << 1 << 0 << 0 << 1 << QStringList {"...#......"} << "left" << 1 << 0 << 0;
    QTest::newRow("square into a settled cell on the right") << 2 << 1 << 0 << 0 << 1 << QStringList {"......#..."} << "right" << 1 << 0 << 0;
    // Upright, the straight reaches one row further down, correction -1. From row 1 that would be
    // row 0, below the floor, so the turn is refused; from row 2 it takes rows 1 to 4.
    QTest::newRow("flat straight on the floor cannot turn")  << 1 << 1 << 0 << 0 << 1 << empty << "turn" << 1 << 0 << 0;
    QTest::newRow("flat straight one up turns upright")      << 1 << 1 << 0 << 0 << 2 << empty << "turn" << 2 << -1 << 0;
    // The settled cell is in column 5 of row 4, the top one of the rows 1 to 4 that the upright
    // straight would need.
    QTest::newRow("flat straight one up, blocked above")     << 1 << 1 << 0 << 0 << 2 << QStringList {"....#.....", "..........", "..........", ".........."} << "turn" << 1 << 0 << 0;
    // Flat, the straight covers columns 4 to 7 plus nLR. At 3 that is 7 to 10 and fits; at 4 and 5
    // it would pass column 10, and at -4 it would begin at column 0. In those places it stays
    // upright; it is not pushed away from the wall.
    QTest::newRow("upright straight in column 10")           << 1 << 2 << -1 << 5 << 5 << empty << "turn" << 2 << -1 << 5;
    QTest::newRow("upright straight in column 9")            << 1 << 2 << -1 << 4 << 5 << empty << "turn" << 2 << -1 << 4;
    QTest::newRow("upright straight in column 8 turns flat") << 1 << 2 << -1 << 3 << 5 << empty << "turn" << 1 << 0 << 3;
    QTest::newRow("upright straight in column 1")            << 1 << 2 << -1 << -4 << 5 << empty << "turn" << 2 << -1 << -4;
    QTest::newRow("T from form 1 to 2")                      << 3 << 1 << 0 << 0 << 5 << empty << "turn" << 2 << 0 << 0;
    QTest::newRow("T from form 2 to 3 rises a row")          << 3 << 2 << 0 << 0 << 5 << empty << "turn" << 3 << 1 << 0;
    QTest::newRow("T from form 3 to 4")                      << 3 << 3 << 1 << 0 << 5 << empty << "turn" << 4 << 0 << 0;
    QTest::newRow("T from form 4 back to 1")                 << 3 << 4 << 0 << 0 << 5 << empty << "turn" << 1 << 0 << 0;
    // The turn to form 4 drops the correction from 1 to 0, so the lowest row would go from 1 to 0
    // and the turn is refused.
    QTest::newRow("T in form 3 on the floor")                << 3 << 3 << 1 << 0 << 0 << empty << "turn" << 3 << 1 << 0;
    QTest::newRow("L in form 3 on the floor")                << 4 << 3 << 1 << 0 << 0 << empty << "turn" << 3 << 1 << 0;
    // Form 3 would lie one row higher, in rows 2 and 3, where the cell in column 5 of row 3 is
    // taken.
    QTest::newRow("T from form 2 to 3, blocked one row up")  << 3 << 2 << 0 << 0 << 1 << QStringList {"....#.....", "..........", ".........."} << "turn" << 2 << 0 << 0;
    QTest::newRow("mirrored L from form 4 back to 1")        << 5 << 4 << 0 << 0 << 5 << empty << "turn" << 1 << 0 << 0;
    QTest::newRow("Z turns upright and sinks a row")         << 6 << 1 << 0 << 0 << 5 << empty << "turn" << 2 << -1 << 0;
    QTest::newRow("upright S turns flat")                    << 7 << 2 << -1 << 0 << 5 << empty << "turn" << 1 << 0 << 0;
    QTest::newRow("square turns in place")                   << 2 << 1 << 0 << 0 << 5 << empty << "turn" << 1 << 0 << 0;
    // clang-format on
}

// Puts the piece in place by writing the window's fields instead of playing it there, then makes
// one move. A refused move must leave every field and the sprite as they were.
void TestGame::moves()
{
    QFETCH(int, type);
    QFETCH(int, form);
    QFETCH(int, udc);
    QFETCH(int, lr);
    QFETCH(int, ud);
    QFETCH(QStringList, board);
    QFETCH(QString, move);
    QFETCH(int, formAfter);
    QFETCH(int, udcAfter);
    QFETCH(int, lrAfter);
    fixture::Game g({type, type});
    g->cmdStart_Click();
    g.settle(board);
    game::Form1& w = *g;
    pieces::PieceSprite* s = w.fallingSprite();
    // The sprite has no setter used here for its form, so it is turned form - 1 times. This turns
    // the sprite alone; the window's nObjForm is set to match below, and the two must agree before
    // the move.
    for (int k = 1; k < form; ++k)
        s->ButA();
    QCOMPARE(int(s->nForm), form);
    w.nObjForm = static_cast<std::int16_t>(form);
    w.nUDc = static_cast<std::int16_t>(udc);
    w.nLR = static_cast<std::int16_t>(lr);
    w.nUD = static_cast<std::int16_t>(ud);
    // The sprite is still at its entry place, since only the fields were written. Its position is
    // therefore checked by its change, not against nLR.
    const QPoint p0 = s->pos();
    if (move == "left")
        w.oLeft();
    else if (move == "right")
        w.oRight();
    else
        w.ButA();
    QCOMPARE(int(w.nObjForm), formAfter);
    QCOMPARE(int(s->nForm), formAfter);
    QCOMPARE(int(w.nUDc), udcAfter);
    QCOMPARE(int(w.nLR), lrAfter);
    QCOMPARE(int(w.nUD), ud);
    // One column is 28 pixels. A turn leaves the position and nUD alone even when the piece rises
    // or sinks a row; that shows only in nUDc.
    QCOMPARE(s->pos(), p0 + QPoint(28 * (lrAfter - lr), 0));
}

// Keys as Qt names them, with the keypad flag that tells, for example, the End key from keypad 1
// without Num Lock. The digit 4 does nothing, while keypad 4 without Num Lock arrives as Left and
// moves the piece.
void TestGame::keysThroughEvents_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<QString>("effect");
    QTest::newRow("Left arrow") << int(Qt::Key_Left) << false << "left";
    QTest::newRow("keypad 1, Num Lock off (End)") << int(Qt::Key_End) << true << "left";
    QTest::newRow("keypad 1") << int(Qt::Key_1) << true << "left";
    QTest::newRow("digit 1") << int(Qt::Key_1) << false << "left";
    QTest::newRow("keypad 4, Num Lock off") << int(Qt::Key_Left) << true << "left";
    QTest::newRow("keypad 4, Num Lock on") << int(Qt::Key_4) << true << "none";
    QTest::newRow("Right arrow") << int(Qt::Key_Right) << false << "right";
    QTest::newRow("keypad 3, Num Lock off (Page Down)") << int(Qt::Key_PageDown) << true << "right";
    QTest::newRow("keypad 3") << int(Qt::Key_3) << true << "right";
    QTest::newRow("digit 3") << int(Qt::Key_3) << false << "right";
    QTest::newRow("Up arrow") << int(Qt::Key_Up) << false << "turn";
    QTest::newRow("keypad 5, Num Lock off (Clear)") << int(Qt::Key_Clear) << true << "turn";
    QTest::newRow("keypad 5") << int(Qt::Key_5) << true << "turn";
    QTest::newRow("digit 5") << int(Qt::Key_5) << false << "turn";
    QTest::newRow("keypad 8, Num Lock off") << int(Qt::Key_Up) << true << "turn";
    QTest::newRow("Down arrow") << int(Qt::Key_Down) << false << "down";
    QTest::newRow("keypad 2") << int(Qt::Key_2) << true << "down";
    QTest::newRow("digit 2") << int(Qt::Key_2) << false << "down";
    QTest::newRow("digit 4 does nothing") << int(Qt::Key_4) << false << "none";
    QTest::newRow("Space does nothing") << int(Qt::Key_Space) << false << "none";
    // The test adds the Shift modifier to rows whose name begins with "shift", so these names are
    // part of the data: renamed, the row would run without Shift and still pass.
    QTest::newRow("shift is ignored: shifted Left") << int(Qt::Key_Left) << false << "left";
    QTest::newRow("shift is ignored: shifted keypad 1, Num Lock on (End)") << int(Qt::Key_End) << true << "left";
    QTest::newRow("shift is ignored: shifted keypad 2, Num Lock on (Down)") << int(Qt::Key_Down) << true << "down";
}

// Sends a real key event to the widget with the focus, so the way from the event to the piece is
// covered and not just the handler.
void TestGame::keysThroughEvents()
{
    QFETCH(int, key);
    QFETCH(bool, keypad);
    QFETCH(QString, effect);
    fixture::Game g({3, 3});
    g.w->show();
    // Waiting runs the event loop. It comes before START, because a gravity timer already running
    // could tick meanwhile and move nUD away from the 16 expected below.
    QVERIFY(QTest::qWaitForWindowActive(g.w.get()));
    g->cmdStart_Click();
    // After START the focus may be on a child widget, which gets the key first in real use;
    // wClient stands in when nothing has the focus.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : g->wClient;
    Qt::KeyboardModifiers mods = keypad ? Qt::KeypadModifier : Qt::NoModifier;
    if (QString(QTest::currentDataTag()).startsWith("shift"))
        mods |= Qt::ShiftModifier;
    QTest::keyClick(target, static_cast<Qt::Key>(key), mods);
    QCOMPARE(int(g->nLR), effect == "left" ? -1 : effect == "right" ? 1 : 0);
    QCOMPARE(int(g->nObjForm), effect == "turn" ? 2 : 1);
    QCOMPARE(int(g->nUD), effect == "down" ? 15 : 16);
    // A key that reached the START button as a click would have paused the game, which the checks
    // of the piece alone could miss.
    QCOMPARE(fixture::runState(*g), QString("Running"));
}

void TestGame::keysByTheKeyItself_data()
{
    // Key presses as the window systems deliver them: what Qt names the key,
    // and the native codes of the key itself (on X11 the keycode, the keysym
    // and the modifier state, Shift 0x01 and Num Lock 0x10; on Windows the
    // scan code and the virtual-key code).
    QTest::addColumn<int>("source"); // platform::KeySource
    // The native columns are unsigned and their values carry a u, because Qt Test requires each
    // value in a row to have the type of its column.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<uint>("scan");
    QTest::addColumn<uint>("native");
    QTest::addColumn<uint>("nativeMods");
    QTest::addColumn<QString>("effect");
    const int x = int(platform::KeySource::Xkb);
    const int win = int(platform::KeySource::WindowsVk);
    const int sh = int(Qt::ShiftModifier);
    const int kp = int(Qt::KeypadModifier);
    // clang-format off
    QTest::newRow("X11 US: Shift+1 types !") << x << int(Qt::Key_Exclam) << sh << 10u << 0x21u << 0x01u << "left";
    QTest::newRow("X11 US: Shift+2 types @") << x << int(Qt::Key_At) << sh << 11u << 0x40u << 0x01u << "down";
    QTest::newRow("X11 US: Shift+3 types #") << x << int(Qt::Key_NumberSign) << sh << 12u << 0x23u << 0x01u << "right";
    QTest::newRow("X11 US: Shift+5 types %") << x << int(Qt::Key_Percent) << sh << 14u << 0x25u << 0x01u << "turn";
    QTest::newRow("X11 US: Shift+4 types $, a key the table leaves out") << x << int(Qt::Key_Dollar) << sh << 13u << 0x24u << 0x01u << "none";
    QTest::newRow("X11 US: Shift+0 types )") << x << int(Qt::Key_ParenRight) << sh << 19u << 0x29u << 0x01u << "none";
    QTest::newRow("X11 French: the row's 1 types &") << x << int(Qt::Key_Ampersand) << 0 << 10u << 0x26u << 0u << "left";
    QTest::newRow("X11 French: Shift with it types 1") << x << int(Qt::Key_1) << sh << 10u << 0x31u << 0x01u << "left";
    QTest::newRow("X11 French: the row's 2 types \u00e9") << x << int(Qt::Key_Eacute) << 0 << 11u << 0xe9u << 0u << "down";
    QTest::newRow("X11 French: the row's 3 types \"") << x << int(Qt::Key_QuoteDbl) << 0 << 12u << 0x22u << 0u << "right";
    QTest::newRow("X11 French: the row's 5 types (") << x << int(Qt::Key_ParenLeft) << 0 << 14u << 0x28u << 0u << "turn";
    QTest::newRow("X11 French: the row's 4 types ', left out") << x << int(Qt::Key_Apostrophe) << 0 << 13u << 0x27u << 0u << "none";
    QTest::newRow("X11 French: ! on a key of its own is no digit") << x << int(Qt::Key_Exclam) << 0 << 61u << 0x21u << 0u << "none";
    QTest::newRow("X11: keypad 1, Shift, Num Lock on: End") << x << int(Qt::Key_End) << (kp | sh) << 87u << 0xff9cu << 0x11u << "left";
    QTest::newRow("X11: keypad 3, Shift, Num Lock on: Page Down") << x << int(Qt::Key_PageDown) << (kp | sh) << 89u << 0xff9bu << 0x11u << "right";
    QTest::newRow("X11: keypad 5, Shift, Num Lock on: Clear") << x << int(Qt::Key_Clear) << (kp | sh) << 84u << 0xff9du << 0x11u << "turn";
    QTest::newRow("X11: keypad 2, Shift, Num Lock on: Down") << x << int(Qt::Key_Down) << (kp | sh) << 88u << 0xff99u << 0x11u << "down";
    // This row and the next have the same key and keysym and differ only in the Num Lock bit,
    // 0x10. With it on, the key without Shift is a 4, which does nothing; with it off, the key is
    // Left and moves the piece.
    QTest::newRow("X11: keypad 4, Shift, Num Lock on: Left, as 4 unshifted") << x << int(Qt::Key_Left) << (kp | sh) << 83u << 0xff96u << 0x11u << "none";
    QTest::newRow("X11: keypad 4, Shift, Num Lock off: Left") << x << int(Qt::Key_Left) << (kp | sh) << 83u << 0xff96u << 0x01u << "left";
    QTest::newRow("X11: keypad 4, Shift, Num Lock off, Shift giving 4") << x << int(Qt::Key_4) << (kp | sh) << 83u << 0xffb4u << 0x01u << "left";
    QTest::newRow("X11: keypad 8, Shift, Num Lock off, Shift giving 8") << x << int(Qt::Key_8) << (kp | sh) << 80u << 0xffb8u << 0x01u << "turn";
    QTest::newRow("X11: Shift+Left arrow stays Left") << x << int(Qt::Key_Left) << sh << 113u << 0xff51u << 0x01u << "left";
    QTest::newRow("Windows US: Shift+1 types !") << win << int(Qt::Key_Exclam) << sh << 2u << 0x31u << 0u << "left";
    QTest::newRow("Windows French: the row's 1 types &") << win << int(Qt::Key_Ampersand) << 0 << 2u << 0x31u << 0u << "left";
    QTest::newRow("Windows French: the row's 4 types ', left out") << win << int(Qt::Key_Apostrophe) << 0 << 5u << 0x34u << 0u << "none";
    // clang-format on
}

// Builds the event by hand and passes it through virtualKey to Form_KeyDown. The source is an
// argument, so the X11 and the Windows rows both run on any system and no window has to be shown.
void TestGame::keysByTheKeyItself()
{
    QFETCH(int, source);
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(uint, scan);
    QFETCH(uint, native);
    QFETCH(uint, nativeMods);
    QFETCH(QString, effect);
    fixture::Game g({3, 3});
    g->cmdStart_Click();
    const QKeyEvent e(QEvent::KeyPress, key, Qt::KeyboardModifiers(mods), scan, native, nativeMods);
    g->Form_KeyDown(platform::virtualKey(e, static_cast<platform::KeySource>(source)));
    QCOMPARE(int(g->nLR), effect == "left" ? -1 : effect == "right" ? 1 : 0);
    QCOMPARE(int(g->nObjForm), effect == "turn" ? 2 : 1);
    QCOMPARE(int(g->nUD), effect == "down" ? 15 : 16);
}

// Keys pressed before the first START must leave the fields at their initial values; the empty
// cMas shows that no piece has entered.
void TestGame::downKeyOnlyWhileRunning()
{
    fixture::Game g({3, 3});
    g.w->show();
    QVERIFY(QTest::qWaitForWindowActive(g.w.get()));
    QTest::keyClick(g->wClient, Qt::Key_Down);
    QTest::keyClick(g->wClient, Qt::Key_Left);
    QTest::keyClick(g->wClient, Qt::Key_Up);
    // Before the first piece the keys do nothing.
    QCOMPARE(int(g->nLR), 0);
    QCOMPARE(int(g->nObjForm), 0);
    QVERIFY(g->cMas.isEmpty());
}

void TestGame::menuTakesTheKeyboard_data()
{
    QTest::addColumn<QString>("how"); // how the menu bar is made active
    QTest::newRow("a tap of Alt") << "alt";
    QTest::newRow("F10") << "f10";
    QTest::newRow("Alt+F from the well opens File") << "alt+f";
}

// Makes the menu bar active in one of three ways, sends the game's keys to bar and open menu, and
// checks after each stage that the piece has not moved. At the end the menu is left and the same
// keys must work the game again.
void TestGame::menuTakesTheKeyboard()
{
    // While the menu bar is active or a menu is open, no key reaches the
    // game, and the game goes on behind the menu.
    QFETCH(QString, how);
    fixture::Game g({3, 3});
    g.w->show();
    QVERIFY(QTest::qWaitForWindowActive(g.w.get()));
    g->cmdStart_Click();
    QMenuBar* mb = g->menuBar();
    // QTest delivers a key to the widget it is given, so the target is chosen as Qt would: an open
    // popup before the focus widget. It is looked up on every call because the keys themselves
    // open and close menus.
    auto keyToFocus = [&](Qt::Key key, Qt::KeyboardModifiers mods = {}) {
        QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                            : QApplication::focusWidget();
        QTest::keyClick(target ? target : g->wClient, key, mods);
    };
    // nUD still at 16 means that neither a Down key nor a gravity tick has come through, and the
    // active Timer1 shows that the game was not paused by the menu.
    auto untouched = [&] {
        return g->nLR == 0 && g->nObjForm == 1 && g->nUD == 16 && fixture::runState(*g) == QLatin1String("Running")
               && g->Timer1.isActive();
    };
    // What would steer the piece or pause the game: arrows, digits, the keypad.
    const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> aGameKeys {{Qt::Key_1, {}},
                                                                            {Qt::Key_3, {}},
                                                                            {Qt::Key_5, {}},
                                                                            {Qt::Key_2, {}},
                                                                            {Qt::Key_1, Qt::KeypadModifier},
                                                                            {Qt::Key_2, Qt::KeypadModifier},
                                                                            {Qt::Key_End, Qt::KeypadModifier},
                                                                            {Qt::Key_Clear, Qt::KeypadModifier}};

    if (how == "alt+f") {
        QTest::keyClick(g->wClient, Qt::Key_F, Qt::AltModifier);
        QCOMPARE(QApplication::activePopupWidget(), g->mnuFile);
    } else {
        if (how == "alt") {
            // A tap is a press and release of Alt with no key in between; as a modifier held with
            // F it would open File directly, which is the third case.
            QTest::keyPress(g->wClient, Qt::Key_Alt, Qt::AltModifier);
            QTest::keyRelease(g->wClient, Qt::Key_Alt);
        } else {
            QTest::keyClick(g->wClient, Qt::Key_F10);
        }
        QVERIFY(mb->hasFocus());
        QCOMPARE(mb->activeAction(), g->mnuFile->menuAction());
        for (const auto& [key, mods] : aGameKeys)
            keyToFocus(key, mods);
        QVERIFY(untouched());
        // The arrows move along the menu bar, Enter opens the menu.
        keyToFocus(Qt::Key_Right);
        QCOMPARE(mb->activeAction(), g->mnuView->menuAction());
        keyToFocus(Qt::Key_Left);
        QCOMPARE(mb->activeAction(), g->mnuFile->menuAction());
        keyToFocus(Qt::Key_Return);
        QCOMPARE(QApplication::activePopupWidget(), g->mnuFile);
        QVERIFY(untouched());
    }
    // In the open menu: Down moves along its entries, Right goes to the next
    // menu; the game's keys are the menu's too.
    QCOMPARE(g->mnuFile->activeAction(), g->mnuFileNewGame);
    keyToFocus(Qt::Key_Down);
    QCOMPARE(g->mnuFile->activeAction(), g->mnuFilePause);
    // Some of these keys may move the selection within the menu, so only the open menu is checked
    // afterwards, not the entry.
    for (const auto& [key, mods] : aGameKeys)
        keyToFocus(key, mods);
    QCOMPARE(QApplication::activePopupWidget(), g->mnuFile);
    keyToFocus(Qt::Key_Right);
    QCOMPARE(QApplication::activePopupWidget(), g->mnuView);
    QVERIFY(untouched());
    // Escape closes the menu, and again leaves the menu bar: the keys are
    // the game's again.
    keyToFocus(Qt::Key_Escape);
    QVERIFY(!QApplication::activePopupWidget());
    // Depending on how the menu was opened, closing it may or may not leave the menu bar active,
    // so the second Escape is sent only if the bar still has the focus. Sent regardless, it could
    // go to the game.
    if (mb->hasFocus())
        keyToFocus(Qt::Key_Escape);
    QVERIFY(!mb->hasFocus());
    QVERIFY(untouched());
    keyToFocus(Qt::Key_Right);
    QCOMPARE(int(g->nLR), 1);
    keyToFocus(Qt::Key_Return);
    QCOMPARE(fixture::runState(*g), QString("Paused"));
}

// Goes through the states by keyboard alone. Return and the keypad's Enter are different keys to
// Qt, so both are tried: the first starts the game and the second continues it after the pause.
void TestGame::enterAndShortcuts()
{
    fixture::Game g({3, 3});
    g.w->show();
    QVERIFY(QTest::qWaitForWindowActive(g.w.get()));
    QTest::keyClick(g->wClient, Qt::Key_Return);
    QCOMPARE(fixture::runState(*g), QString("Running"));
    QTest::keyClick(g->wClient, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(fixture::runState(*g), QString("Paused"));
    // Ctrl+P is disabled while paused; only START continues.
    QTest::keyClick(g->wClient, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(fixture::runState(*g), QString("Paused"));
    QTest::keyClick(g->wClient, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(fixture::runState(*g), QString("Running"));
    QTest::keyClick(g->wClient, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(fixture::runState(*g), QString("Ready"));
    QVERIFY(g->fallingSprite()->isHidden());
}

// A start level chosen during a game waits for the next one. New Game updates the level label
// only, while score and rows keep showing the last result until START clears them.
void TestGame::levelChosenDuringGame()
{
    fixture::Game g({1, 3, 3});
    util::nStartLevel = 2;
    g->cmdStart_Click();
    // A row cleared at level 2 shows 120 points and 1 row.
    g->nUserFlash = false;
    g.settle({"###....###"});
    tickUntilLock(*g);
    QCOMPARE(g->lblScore->text(), QString("120"));
    QCOMPARE(g->lblLines->text(), QString("1"));
    util::nStartLevel = 9;
    // Neither the label nor the running level change at once.
    QCOMPARE(g->lblLevel->text(), QString("2"));
    QCOMPARE(int(g->nLevel), 2);
    g->mnuFileNewGame_Click();
    QCOMPARE(g->lblLevel->text(), QString("9"));
    // The score and rows labels keep their values until START.
    QCOMPARE(g->lblScore->text(), QString("120"));
    QCOMPARE(g->lblLines->text(), QString("1"));
    g->cmdStart_Click();
    QCOMPARE(g->lblLevel->text(), QString("9"));
    QCOMPARE(g->lblScore->text(), QString("0"));
    QCOMPARE(g->lblLines->text(), QString("0"));
    // 195 ms is the entry for level 9, so START has taken over the chosen level for the speed as
    // well as for the label.
    QCOMPARE(g->Timer1.interval(), 195);
}

// Supplies main with the QApplication that widgets need before they can be built. The class with
// Q_OBJECT is defined in a .cpp, so the moc file has to be included after it.
QTEST_MAIN(TestGame)
#include "tst_game.moc"
