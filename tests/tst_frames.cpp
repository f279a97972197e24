// SPDX-License-Identifier: MIT
// What the screen holds after the paths that once left stale pixels on it,
// checked against a picture of the game's state (framecheck.h), and faults
// planted in the repaints to show that the check sees them.
#include "framecheck.h"
#include "gamefixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Paints what is pending and fails with both pictures saved when the screen
// does not show what the game holds.
bool screenShowsTheGame(game::Form1& w, const QString& cWhen, QString& cWhy)
{
    frames::paint(w);
    const std::optional<frames::Mismatch> m = frames::compare(w);
    if (!m)
        return true;
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kq-frames-XXXXXX"));
    dir.setAutoRemove(false);
    const QString cSaved = frames::save(*m, dir.filePath(QString(cWhen).replace(QLatin1Char(' '), QLatin1Char('-'))));
    cWhy = QStringLiteral("%1: the %2 shows what the game does not hold: %3; pictures in %4")
               .arg(cWhen, m->cArea, m->cDetail, cSaved);
    return false;
}

Qt::Key keyNamed(const QString& cName)
{
    if (cName == QLatin1String("Up"))
        return Qt::Key_Up;
    if (cName == QLatin1String("Left"))
        return Qt::Key_Left;
    if (cName == QLatin1String("Right"))
        return Qt::Key_Right;
    return Qt::Key_Down;
}

} // namespace

class TestFrames : public QObject {
    Q_OBJECT
private slots:
    void turnAndMoveWithinOneFrame_data();
    void turnAndMoveWithinOneFrame();
    void pauseOfAGameBegunUnderTheCurtain_data();
    void pauseOfAGameBegunUnderTheCurtain();
    void plantedFaultsAreSeen_data();
    void plantedFaultsAreSeen();
};

void TestFrames::turnAndMoveWithinOneFrame_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("keys");
    for (int t = 1; t <= 7; ++t)
        for (const char* c :
             {"Up Left", "Up Left Left", "Up Right", "Up Right Right Right", "Up Up Up Right", "Left Up Right Up"})
            QTest::addRow("type %d, %s", t, c) << t << QString::fromLatin1(c);
}

void TestFrames::turnAndMoveWithinOneFrame()
{
    // Keys that reach the window before it paints are handled in one pass:
    // whatever turns and moves they make, nothing of the piece's earlier
    // places may stay on the screen.
    QFETCH(int, type);
    QFETCH(QString, keys);
    fixture::Game g({type, 2});
    g->show();
    // Exposed before any game timer runs: waiting later would let them tick.
    QVERIFY(QTest::qWaitForWindowExposed(g.w.get()));
    g->cmdStart_Click();
    QString cWhy;
    QVERIFY2(screenShowsTheGame(*g, QStringLiteral("at entry"), cWhy), qPrintable(cWhy));
    for (const QString& k : keys.split(QLatin1Char(' ')))
        QTest::keyClick(g->wClient, keyNamed(k));
    QVERIFY2(screenShowsTheGame(*g, keys, cWhy), qPrintable(cWhy));
    // And one gravity step later, as the piece falls on.
    g->Timer1_Timer();
    QVERIFY2(screenShowsTheGame(*g, keys + QStringLiteral(" then a step down"), cWhy), qPrintable(cWhy));
}

void TestFrames::pauseOfAGameBegunUnderTheCurtain_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<bool>("newGame");
    QTest::newRow("START after the reset behind the curtain") << 25 << false;
    QTest::newRow("New Game and START while the curtain rises") << 8 << true;
}

void TestFrames::pauseOfAGameBegunUnderTheCurtain()
{
    // A game begun while the ended game's curtain still shows rows: its
    // pause cover is all silver and its flashes blink silver, as in any game.
    QFETCH(int, ticks);
    QFETCH(bool, newGame);
    fixture::Game g({3, 3, 1, 2, 2});
    util::aScores[4] = {"Dorn", "99999"};
    g->show();
    // Exposed before any game timer runs: waiting later would let them tick.
    QVERIFY(QTest::qWaitForWindowExposed(g.w.get()));
    g->cmdStart_Click();
    g.settle(QStringList(15, "#########."));
    g->Timer1_Timer();
    QVERIFY(g->timeEnd.isEnabled());
    QString cWhy;
    for (int k = 0; k < ticks; ++k) {
        g->timeEnd_Timer();
        QVERIFY2(screenShowsTheGame(*g, QStringLiteral("curtain tick %1").arg(k + 1), cWhy), qPrintable(cWhy));
    }
    if (newGame)
        g->mnuFileNewGame->trigger();
    g->cmdStart_Click();
    QVERIFY2(screenShowsTheGame(*g, QStringLiteral("new game"), cWhy), qPrintable(cWhy));
    g->cmdStart_Click();
    QCOMPARE(fixture::runState(*g), QStringLiteral("Paused"));
    QVERIFY2(screenShowsTheGame(*g, QStringLiteral("paused"), cWhy), qPrintable(cWhy));
    g->cmdStart_Click();
    // The curtain runs on to its end behind the new game, and a full row of
    // the new game blinks silver.
    g.settle({"##########"});
    g->nUserFlash = true;
    g->Timer1.setEnabled(false);
    g->LineCheck();
    for (int k = 0; k < 3; ++k) {
        g->TimeFlash_Timer();
        if (g->timeEnd.isEnabled())
            g->timeEnd_Timer();
        QVERIFY2(screenShowsTheGame(*g, QStringLiteral("flash tick %1").arg(k + 1), cWhy), qPrintable(cWhy));
    }
}

void TestFrames::plantedFaultsAreSeen_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("cell");
    QTest::newRow("a repaint one pixel short") << "short"
                                               << "(4,17)";
    QTest::newRow("a cell colour left stale") << "stale"
                                              << "(3,1)";
}

void TestFrames::plantedFaultsAreSeen()
{
    QFETCH(QString, fault);
    QFETCH(QString, cell);
    fixture::Game g({3, 2});
    g->show();
    // Exposed before any game timer runs: waiting later would let them tick.
    QVERIFY(QTest::qWaitForWindowExposed(g.w.get()));
    g->cmdStart_Click();
    g.settle({"..#......."});
    QString cWhy;
    QVERIFY2(screenShowsTheGame(*g, QStringLiteral("before the fault"), cWhy), qPrintable(cWhy));
    if (fault == QLatin1String("short")) {
        // The T at its entry place covers (5,17), (6,17), (7,17) and (6,16);
        // it moves right with a repaint that misses its old place's left column.
        pieces::PieceSprite* s = g->fallingSprite();
        platform::moveRepaintingChange(s, s->pos() + QPoint(28, 0), s->shownRect().adjusted(1, 0, 0, 0));
        g->nLR = static_cast<std::int16_t>(g->nLR + 1);
    } else {
        // A settled cell turns mid grey with its repaint held back.
        display::ctlGrid* d = g->ctlGrid1;
        d->setAttribute(Qt::WA_UpdatesDisabled, true);
        d->setCell(3, 1, {true, fixture::kMid});
        d->setAttribute(Qt::WA_UpdatesDisabled, false);
    }
    frames::paint(*g);
    const std::optional<frames::Mismatch> m = frames::compare(*g);
    QVERIFY2(m, "the frame check did not see the planted fault");
    QCOMPARE(m->cArea, QStringLiteral("well"));
    QVERIFY2(m->cDetail == QStringLiteral("cells %1 differ").arg(cell), qPrintable(m->cDetail));
}

QTEST_MAIN(TestFrames)
#include "tst_frames.moc"
