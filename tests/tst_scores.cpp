// SPDX-License-Identifier: MIT
// The end of a game and the high-score table, as the main window drives
// them: the curtain over its 41 ticks, MakeList for both builds, the table
// window and the option menus.
#include "gamefixture.h"

#include "scores/frmlevel.h"
#include "scores/frmscore.h"
#include "scores/frmscorename.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Answers the next name-entry window when it opens, from inside its own
// modal loop; counts how many opened.
int nNameWindows = 0;

void answerName(const QString& cName, std::function<void()> fInside = {})
{
    QTimer::singleShot(0, [cName, fInside] {
        auto* d = qobject_cast<scores::frmScoreName*>(QApplication::activeModalWidget());
        if (!d)
            return;
        ++nNameWindows;
        if (fInside)
            fInside();
        d->Text2->setText(cName);
        d->cmdStart->click();
    });
}

// The table as "name score" pairs, ranks 1 to 4.
QStringList table()
{
    QStringList a;
    for (int k = 1; k <= 4; ++k)
        a << util::aScores[k].cName + ' ' + util::aScores[k].cScore;
    return a;
}

void setTable(const QStringList& a)
{
    for (int k = 1; k <= 4; ++k)
        util::aScores[k] = {a[k - 1].section(' ', 0, -2), a[k - 1].section(' ', -1)};
}

const QStringList kFirstRun {"Vesk 25243", "Oru 10370", "Iba 7200", "Dorn 1200"};
const QStringList kCleared {" 0", " 0", " 0", " 0"};

// Ends the running game: the next piece finds its place taken.
void blockEntry(fixture::Game& g)
{
    g.settle(QStringList(15, "#########."));
    g->Timer1_Timer();
}

} // namespace

class TestScores : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { game::applyLook(); }
    void init() { nNameWindows = 0; }
    void makeList_data();
    void makeList();
    void afterClearTwoGames();
    void tableWindowOwnerByBuild_data();
    void tableWindowOwnerByBuild();
    void tableRefreshedInPlace();
    void endSequence();
    void newGameDuringTheCurtain();
    void gameBegunUnderTheCurtain_data();
    void gameBegunUnderTheCurtain();
    void gameEndsUnderThePreviousCurtain();
    void blockedPieceNeverSeen();
    void secondGameEndsWhileNameIsTyped();
    void levelWindowFromTheMenu();
    void optionsFollowTheirTicks();
};

void TestScores::makeList_data()
{
    QTest::addColumn<bool>("current"); // build 1.2.1, else 1.2
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("score");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("asked");

    QTest::newRow("7200 ranks above the older 7200")
        << true << kFirstRun << 7200 << QStringList {"Vesk 25243", "Oru 10370", "New 7200", "Iba 7200"} << true;
    QTest::newRow("1199 changes nothing") << true << kFirstRun << 1199 << kFirstRun << false;
    QTest::newRow("1200 takes the last rank")
        << true << kFirstRun << 1200 << QStringList {"Vesk 25243", "Oru 10370", "Iba 7200", "New 1200"} << true;
    QTest::newRow("above the best takes rank 1")
        << true << kFirstRun << 25244 << QStringList {"New 25244", "Vesk 25243", "Oru 10370", "Iba 7200"} << true;
    QTest::newRow("0 never enters, even a cleared table") << true << kCleared << 0 << kCleared << false;
    QTest::newRow("1.2: 0 enters a cleared table")
        << false << kCleared << 0 << QStringList {"New 0", " 0", " 0", " 0"} << true;
    QTest::newRow("1.2: 0 against the first-run table") << false << kFirstRun << 0 << kFirstRun << false;
    QTest::newRow("1.2: 7200 as in 1.2.1")
        << false << kFirstRun << 7200 << QStringList {"Vesk 25243", "Oru 10370", "New 7200", "Iba 7200"} << true;
    QTest::newRow("a stored junk score counts as 0") << true << QStringList {"A 900", "B lots", " 0", " 0"} << 5
                                                     << QStringList {"A 900", "New 5", "B lots", " 0"} << true;
    QTest::newRow("a stored score beyond 32 bits ranks as the 32-bit top")
        << true << QStringList {"A 99999999999", "B 900", " 0", " 0"} << 350
        << QStringList {"A 99999999999", "B 900", "New 350", " 0"} << true;
}

void TestScores::makeList()
{
    QFETCH(bool, current);
    QFETCH(QStringList, before);
    QFETCH(int, score);
    QFETCH(QStringList, after);
    QFETCH(bool, asked);
    fixture::Game g({3}, current ? game::kBuild121 : game::kBuild12);
    setTable(before);
    util::nFinalScore = score;
    answerName("New");
    g->MakeList();
    QCOMPARE(table(), after);
    QCOMPARE(nNameWindows, asked ? 1 : 0);
    QCOMPARE(g->scoreWindow() != nullptr && g->scoreWindow()->isVisible(), asked);
    if (asked)
        QCOMPARE(util::cPlayerName, QString("New"));
    QCoreApplication::processEvents(); // let an unused answer expire
}

void TestScores::afterClearTwoGames()
{
    fixture::Game g;
    setTable(kCleared);
    util::nFinalScore = 500;
    answerName("Ada");
    g->MakeList();
    util::nFinalScore = 200;
    answerName("Bo");
    g->MakeList();
    QCOMPARE(table(), (QStringList {"Ada 500", "Bo 200", " 0", " 0"}));
    auto* w = g->scoreWindow();
    QCOMPARE(w->lblScore[1]->text(), QString("500"));
    QCOMPARE(w->lblScore[3]->text(), QString());
    QCOMPARE(w->lblName[3]->text(), QString());
}

void TestScores::tableWindowOwnerByBuild_data()
{
    QTest::addColumn<bool>("current");
    QTest::newRow("1.2.1: owned, with Clear") << true;
    QTest::newRow("1.2: free-standing, without Clear") << false;
}

void TestScores::tableWindowOwnerByBuild()
{
    QFETCH(bool, current);
    fixture::Game g({3}, current ? game::kBuild121 : game::kBuild12);
    util::aScores[4] = {"Zed", "0"};
    g->mnuViewScorelist->trigger();
    auto* w = g->scoreWindow();
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->parentWidget() == g.w.get(), current);
    QCOMPARE(w->clearScoresCommand != nullptr, current);
    QCOMPARE(w->lblScore[4]->text(), QString(current ? "" : "0"));
    QCOMPARE(w->lblName[1]->text(), QString("Vesk"));
}

void TestScores::tableRefreshedInPlace()
{
    fixture::Game g;
    g->mnuViewScorelist->trigger();
    auto* w = g->scoreWindow();
    util::nFinalScore = 11000;
    answerName("Kai & Co");
    g->MakeList();
    QCOMPARE(g->scoreWindow(), w);
    QCOMPARE(w->lblName[2]->text(), QString("Kai & Co"));
    QCOMPARE(w->lblScore[2]->text(), QString("11000"));
    g->mnuViewScorelist->trigger();
    QCOMPARE(g->scoreWindow(), w);
    const auto windows = QApplication::topLevelWidgets();
    QCOMPARE(std::count_if(windows.begin(), windows.end(),
                           [](QWidget* x) { return qobject_cast<scores::frmScore*>(x) && x->isVisible(); }),
             1);
}

void TestScores::endSequence()
{
    fixture::Game g({3, 3});
    g->cmdStart_Click();
    g->nScore = 9000;
    g->aPreview[3]->show();
    blockEntry(g);
    QVERIFY(!g->Timer1.isEnabled());
    QVERIFY(g->timeEnd.isActive());
    answerName("Ende");
    for (int tick = 1; tick <= 41; ++tick) {
        g->timeEnd_Timer();
        int covered = 0;
        for (int r = 1; r <= 20; ++r) {
            const auto& c = g->ctlGrid21->cell(4, r);
            if (c.bShown) {
                QCOMPARE(c.cFill, QColor(0xE0, 0xE0, 0xE0));
                QCOMPARE(c.cOutline, QColor(Qt::black));
                ++covered;
            }
        }
        // Rows 1 to tick rise, then go again from row 1 up after the reset.
        const int expected = tick <= 20 ? tick : tick <= 40 ? 40 - tick : 0;
        QCOMPARE(covered, expected);
        if (tick >= 21 && tick <= 40)
            QVERIFY(!g->ctlGrid21->cell(4, tick - 20).bShown && g->ctlGrid21->cell(4, 20).bShown == (tick < 40));
        QCOMPARE(g->cmdStart->text(), QString(tick < 21 ? "&PAUSE" : "&START"));
        QCOMPARE(g->ctlGrid1->isOverShown(), tick >= 21);
        QCOMPARE(g->aPreview[3]->isHidden(), tick >= 21);
        QCOMPARE(g.boardRows(16).join("").count('#') > 0, tick < 21);
        QCOMPARE(g->timeEnd.isEnabled(), tick < 41);
        QCOMPARE(nNameWindows, tick == 41 ? 1 : 0);
    }
    QCOMPARE(int(g->nEndTick), 0);
    QCOMPARE(util::nFinalScore, 9000);
    QCOMPARE(util::aScores[3], (util::ScoreEntry {"Ende", "9000"}));
    QCOMPARE(fixture::runState(*g), QString("Ready"));
    // The game-over text stays until the next START.
    g->cmdStart_Click();
    QVERIFY(!g->ctlGrid1->isOverShown());
}

void TestScores::newGameDuringTheCurtain()
{
    // The curtain is the ended game's and runs on after New Game: its reset
    // shows the game-over panel in the emptied well and its end offers the
    // ended score. Nothing of it reaches the game that waits for START.
    fixture::Game g({3, 3, 6, 6});
    g->cmdStart_Click();
    g->nScore = 9000;
    g->SLL(0);
    blockEntry(g);
    for (int k = 0; k < 5; ++k)
        g->timeEnd_Timer();
    g->mnuFileNewGame_Click();
    answerName("Ende");
    for (int tick = 6; tick <= 41; ++tick) {
        g->timeEnd_Timer();
        QCOMPARE(fixture::runState(*g), QString(tick < 41 ? "Ending (reset)" : "Ready"));
        QVERIFY(!g->Timer1.isEnabled());
        QVERIFY(g->fallingSprite()->isHidden());
        QCOMPARE(g.boardRows(20), QStringList(20, ".........."));
        QCOMPARE(g->ctlGrid1->isOverShown(), tick >= 21);
    }
    QCOMPARE(g->lblScore->text(), QString("9000"));
    QCOMPARE(nNameWindows, 1);
    QCOMPARE(util::aScores[3], (util::ScoreEntry {"Ende", "9000"}));
    g->cmdStart_Click();
    QCOMPARE(g->nScore, 0);
    QVERIFY(!g->ctlGrid1->isOverShown());
}

void TestScores::gameBegunUnderTheCurtain_data()
{
    QTest::addColumn<int>("ticks");    // curtain ticks before the new game begins
    QTest::addColumn<bool>("newGame"); // New Game first, as the button reads PAUSE before tick 21
    QTest::newRow("New Game and START at tick 1") << 1 << true;
    QTest::newRow("New Game and START at tick 20, before the reset") << 20 << true;
    QTest::newRow("START at tick 21, just after the reset") << 21 << false;
    QTest::newRow("New Game and START at tick 30") << 30 << true;
}

void TestScores::gameBegunUnderTheCurtain()
{
    // The curtain, its reset and the game-over panel are the ended game's.
    // Once the next game has begun, the rest of the curtain leaves its well,
    // piece, panel, button and menu alone, and still offers the ended score.
    QFETCH(int, ticks);
    QFETCH(bool, newGame);
    fixture::Game g({3, 3, 6, 6});
    g->cmdStart_Click();
    g->nScore = 9000;
    blockEntry(g);
    for (int k = 0; k < ticks; ++k)
        g->timeEnd_Timer();
    if (newGame)
        g->mnuFileNewGame_Click();
    g->cmdStart_Click();
    QCOMPARE(fixture::runState(*g), QString("Running"));
    const QStringList aWell {"##........", "##...#####"};
    g.settle(aWell);
    g->Timer1_Timer();
    const QPoint pFalling = g->fallingSprite()->pos();

    answerName("Ende");
    for (int tick = ticks + 1; tick <= 41; ++tick) {
        g->timeEnd_Timer();
        QCOMPARE(g.boardRows(3), QStringList {".........."} + aWell);
        QCOMPARE(g.displayRows(3), QStringList {".........."} + aWell);
        QVERIFY(!g->fallingSprite()->isHidden());
        QCOMPARE(g->fallingSprite()->pos(), pFalling);
        QVERIFY(!g->aPreview[static_cast<std::size_t>(g->nObjNext)]->isHidden());
        QVERIFY(!g->ctlGrid1->isOverShown());
        for (int r = 1; r <= 20; ++r)
            QVERIFY2(!g->ctlGrid21->cell(4, r).bShown,
                     qPrintable(QStringLiteral("overlay row %1 at tick %2").arg(r).arg(tick)));
        QCOMPARE(fixture::runState(*g), QString("Running"));
        QVERIFY(g->mnuFilePause->isEnabled());
        QCOMPARE(nNameWindows, tick == 41 ? 1 : 0);
    }
    QVERIFY(!g->timeEnd.isEnabled());
    QCOMPARE(util::aScores[3], (util::ScoreEntry {"Ende", "9000"}));
    // The new game goes on, and pauses and continues as any other.
    QVERIFY(g->Timer1.isActive());
    g->cmdStart_Click();
    QCOMPARE(fixture::runState(*g), QString("Paused"));
}

void TestScores::gameEndsUnderThePreviousCurtain()
{
    // A game begun under the curtain ends before that curtain is down. The
    // curtain starts over for it: 20 ticks with its well as it ended, then
    // its reset, and at the end both games' scores are offered in turn.
    fixture::Game g({3, 3, 3});
    g->cmdStart_Click();
    g->nScore = 9000;
    blockEntry(g);
    for (int k = 0; k < 25; ++k)
        g->timeEnd_Timer();
    g->cmdStart_Click();
    g->nScore = 8000;
    blockEntry(g);
    QCOMPARE(g->aEndedScores, (std::vector<std::int32_t> {9000, 8000}));
    QCOMPARE(int(g->nEndTick), 0);
    QCOMPARE(fixture::runState(*g), QString("Ending"));

    // The two name windows open one after the other inside the last tick;
    // a timer firing on every pass of their loops answers each in turn.
    QStringList aNames {"First", "Second"};
    QTimer tAnswer;
    QObject::connect(&tAnswer, &QTimer::timeout, [&] {
        auto* d = qobject_cast<scores::frmScoreName*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || aNames.isEmpty())
            return;
        ++nNameWindows;
        d->Text2->setText(aNames.takeFirst());
        d->cmdStart->click();
    });
    tAnswer.start(0);
    for (int tick = 1; tick <= 41; ++tick) {
        g->timeEnd_Timer();
        QCOMPARE(g->ctlGrid21->cell(4, std::min(tick, 20)).bShown, tick <= 39);
        QCOMPARE(g->cmdStart->text(), QString(tick < 21 ? "&PAUSE" : "&START"));
        QCOMPARE(g->mnuFilePause->isEnabled(), tick < 21);
        QCOMPARE(g->ctlGrid1->isOverShown(), tick >= 21);
        QCOMPARE(g.boardRows(16).join("").count('#') > 0, tick < 21);
        QCOMPARE(nNameWindows, tick == 41 ? 2 : 0);
    }
    QCOMPARE(fixture::runState(*g), QString("Ready"));
    QCOMPARE(table(), (QStringList {"Vesk 25243", "Oru 10370", "First 9000", "Second 8000"}));
}

void TestScores::blockedPieceNeverSeen()
{
    fixture::Game g({3, 6, 2});
    g->cmdStart_Click();
    g.settle(QStringList(15, "#########."));
    g->Timer1_Timer();
    // The T locked; the Z found its place taken and was hidden in the same step.
    QCOMPARE(g->cMas, QString("ctlZ1"));
    QVERIFY(g->aFalling[6]->isHidden());
    QCOMPARE(g->aFalling[6]->nForm, std::int16_t(1));
    QVERIFY(!g->aPreview[2]->isHidden());
}

void TestScores::secondGameEndsWhileNameIsTyped()
{
    // The first game's name window is open when a second game ends with a
    // qualifying score: its offer waits, and both entries land in order.
    fixture::Game g({3, 3});
    g->cmdStart_Click();
    g->nScore = 9000;
    blockEntry(g);
    answerName("First", [&] {
        // Behind the open name window the game goes on: another game is
        // played to its end.
        g->cmdStart_Click();
        g->nScore = 8000;
        blockEntry(g);
        for (int k = 0; k < 41; ++k)
            g->timeEnd_Timer();
        QCOMPARE(nNameWindows, 1);
        QVERIFY(g->isNameEntryOpen());
        answerName("Second");
    });
    for (int k = 0; k < 41; ++k)
        g->timeEnd_Timer();
    QCOMPARE(nNameWindows, 2);
    QCOMPARE(table(), (QStringList {"Vesk 25243", "Oru 10370", "First 9000", "Second 8000"}));
    QVERIFY(!g->isNameEntryOpen());
}

void TestScores::levelWindowFromTheMenu()
{
    fixture::Game g;
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<scores::frmLevel*>(QApplication::activeModalWidget());
        QVERIFY(d);
        QCOMPARE(d->List1->currentRow(), 0);
        d->List1->setCurrentRow(15);
        d->cmdStart->click();
    });
    g->mnuOptionsSLevel->trigger();
    QCOMPARE(util::nStartLevel, std::int16_t(15));
    QCOMPARE(g->lblLevel->text(), QString("0")); // shown only when a game starts
    g->cmdStart_Click();
    QCOMPARE(g->lblLevel->text(), QString("15"));
    QCOMPARE(g->Timer1.interval(), 50);
}

void TestScores::optionsFollowTheirTicks()
{
    fixture::Game g({4, 5});
    // Before the first game the preview has nothing to show.
    g->mnuOptionsPre->trigger();
    g->mnuOptionsPre->trigger();
    QVERIFY(g->nUserPre && g->mnuOptionsPre->isChecked());
    for (int t = 1; t <= 7; ++t)
        QVERIFY(g->aPreview[t]->isHidden());
    g->cmdStart_Click();
    QVERIFY(!g->aPreview[5]->isHidden());
    g->mnuOptionsPre->trigger();
    QVERIFY(g->aPreview[5]->isHidden() && !g->nUserPre);
    g->mnuOptionsFlash->trigger();
    QVERIFY(!g->nUserFlash && !g->mnuOptionsFlash->isChecked());
    g->mnuOptionsFlash->trigger();
    QVERIFY(g->nUserFlash);
}

QTEST_MAIN(TestScores)
#include "tst_scores.moc"
