// SPDX-License-Identifier: MIT
// The two well displays: the board display against the board's own row
// removal, the overlay's covers and curtain, and what the well looks like
// when grabbed, checked by colour at cell centres.
#include "boardfixture.h"
#include "gamefixture.h"
#include "platform/widgets.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

using fixture::kLight;
using fixture::kMid;
using fixture::kSilver;

// The colour at the centre of board cell (c, r) in a grab of the client area.
QColor at(const QImage& img, int c, int r)
{
    return img.pixelColor(28 * c + 14, 504 - 28 * r + 14);
}

} // namespace

class TestDisplay : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { game::applyLook(); }
    void vGrid_data();
    void vGrid();
    void compMatchesDrop();
    void compKeepsColoursAndArguments();
    void clearAndOver();
    void outsideNamesNameNothing();
    void flash_data();
    void flash();
    void curtainKeepsItsColoursThroughPause();
    void pauseCoversEverything();
    void wellPicture();
    void screenShowsThePanelAfterTheCurtain();
    void screenMatchesAFreshPicture();
};

void TestDisplay::vGrid_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("rows"); // rows 4 down to 1: '#' light, 'M' mid
    QTest::newRow("upright straight in column 10")
        << 1 << 2 << 5 << 1 << QStringList {".........#", ".........#", ".........#", ".........#"};
    QTest::newRow("square in the corner, mid grey")
        << 2 << 1 << -4 << 1 << QStringList {"..........", "..........", "MM........", "MM........"};
    QTest::newRow("square has no form 2")
        << 2 << 2 << 0 << 1 << QStringList {"..........", "..........", "..........", ".........."};
    QTest::newRow("type 0 shows nothing")
        << 0 << 1 << 0 << 1 << QStringList {"..........", "..........", "..........", ".........."};
}

void TestDisplay::vGrid()
{
    QFETCH(int, type);
    QFETCH(int, form);
    QFETCH(int, offset);
    QFETCH(int, row);
    QFETCH(QStringList, rows);
    fixture::Game g;
    g->ctlGrid1->vGrid(static_cast<std::int16_t>(type), static_cast<std::int16_t>(form),
                       static_cast<std::int16_t>(offset), static_cast<std::int16_t>(row));
    QCOMPARE(g.displayRows(4), rows);
    if (type == 1)
        QVERIFY(g->ctlGrid1->cell("x10y4").bShown && g->ctlGrid1->cell("x10y4").cFill == kLight);
}

void TestDisplay::compMatchesDrop()
{
    // Random boards from a fixed seed: the display's removal ends with the
    // picture the board's removal gives the board.
    QRandomGenerator rng(20261222);
    for (int trial = 0; trial < 300; ++trial) {
        fixture::Game g;
        for (int r = 1; r <= 19; ++r)
            for (int c = 1; c <= 10; ++c)
                if (rng.bounded(3) == 0)
                    g->nGrid.set(c, r, 2);
        std::vector<int> rows;
        for (int r = 1; r <= 19; ++r)
            if (rows.size() < 4 && rng.bounded(5) == 0)
                rows.push_back(r);
        board::RowList list {};
        for (std::size_t k = 0; k < rows.size(); ++k) {
            for (int c = 1; c <= 10; ++c)
                g->nGrid.set(c, rows[k], 2);
            list[k + 1] = static_cast<std::int16_t>(rows[k]);
        }
        QStringList picture = g.boardRows(24);
        for (QString& s : picture)
            s.replace('#', 'M');
        g.settle(picture);
        for (int r : rows)
            g->nGrid.clearRow(r);
        const auto n = static_cast<std::int16_t>(rows.size());
        g->ctlGrid1->gComp(n, list[1], list[2], list[3], list[4]);
        g->nGrid.GridDrop(n, list);
        QStringList expected = g.boardRows(24);
        for (QString& s : expected)
            s.replace('#', 'M');
        QCOMPARE(g.displayRows(24), expected);
    }
}

void TestDisplay::compKeepsColoursAndArguments()
{
    fixture::Game g;
    g.settle({"#.........", "MMMMMMMMMM", "M.#......M", "##########", ".M........"});
    std::int16_t L1 = 2, L2 = 4, L3 = 0, L4 = 0;
    g->ctlGrid1->gComp(2, L1, L2, L3, L4);
    QCOMPARE(L1, std::int16_t(2));
    QCOMPARE(L2, std::int16_t(4));
    QCOMPARE(g.displayRows(4), (QStringList {"..........", "#.........", "M.#......M", ".M........"}));
    // Nothing removed with no rows.
    const QStringList before = g.displayRows(24);
    g->ctlGrid1->gComp(0, 1, 2, 3, 4);
    QCOMPARE(g.displayRows(24), before);
}

void TestDisplay::clearAndOver()
{
    fixture::Game g;
    g.settle({"##########"});
    g->ctlGrid1->gOver(-1);
    QVERIFY(g->ctlGrid1->isOverShown());
    for (int n = 2; n <= 4; ++n)
        QVERIFY(!g->ctlGrid1->word(n)->isHidden());
    g->ctlGrid1->gClear();
    QCOMPARE(g.displayRows(1), QStringList {".........."});
    QCOMPARE(g->ctlGrid1->cell(3, 1).cFill, kLight); // the colour stays while hidden
    QVERIFY(g->ctlGrid1->isOverShown());             // the clear leaves the panel
    g->ctlGrid1->gOver(0);
    QVERIFY(!g->ctlGrid1->isOverShown());
    QVERIFY(g->ctlGrid1->word(3)->isHidden());
    g->ctlGrid1->gOver(1);
    QCOMPARE(g->ctlGrid1->word(2)->text(), QString("PLEASE"));
}

void TestDisplay::outsideNamesNameNothing()
{
    QCOMPARE(display::ctlGrid::parseName("x1y1"), QPoint(1, 1));
    QCOMPARE(display::ctlGrid::parseName("x10y24"), QPoint(10, 24));
    QCOMPARE(display::ctlGrid::parseName("x11y1"), QPoint());
    QCOMPARE(display::ctlGrid::parseName("x0y5"), QPoint());
    QCOMPARE(display::ctlGrid::parseName("x1y25"), QPoint());
    QCOMPARE(display::ctlGrid::parseName("x01y1"), QPoint());
}

void TestDisplay::flash_data()
{
    QTest::addColumn<QList<int>>("calls"); // pairs of (nVis, row), in order
    QTest::addColumn<bool>("covered");     // row 5 afterwards
    QTest::newRow("cover") << QList<int> {0, 5} << true;
    QTest::newRow("cover then uncover") << QList<int> {0, 5, 1, 5} << false;
    QTest::newRow("2 does nothing") << QList<int> {0, 5, 2, 5} << true;
    QTest::newRow("-1 does nothing") << QList<int> {-1, 5} << false;
    QTest::newRow("uncover a row never covered") << QList<int> {1, 5} << false;
}

void TestDisplay::flash()
{
    QFETCH(QList<int>, calls);
    QFETCH(bool, covered);
    fixture::Game g;
    for (int i = 0; i < calls.size(); i += 2)
        g->ctlGrid21->gFlash(calls[i], calls[i + 1]);
    for (int c = 1; c <= 10; ++c) {
        const auto& oc = g->ctlGrid21->cell(c, 5);
        QCOMPARE(oc.bShown, covered);
        QCOMPARE(oc.cFill, kSilver);
        QCOMPARE(oc.cOutline, kSilver);
    }
}

void TestDisplay::curtainKeepsItsColoursThroughPause()
{
    fixture::Game g;
    auto& o = *g->ctlGrid21;
    o.gLine(1, 3);
    QCOMPARE(o.cell(4, 3).cFill, kLight);
    QCOMPARE(o.cell(4, 3).cOutline, QColor(Qt::black));
    o.gLine(0, 4);
    o.gLine(3, 4);
    QVERIFY(!o.cell(4, 4).bShown);
    o.gPause(false);
    QVERIFY(!o.cell(4, 3).bShown);
    QCOMPARE(o.cell(4, 3).cFill, kLight);
    o.gPause(true);
    QVERIFY(o.cell(4, 3).bShown && o.cell(4, 3).cFill == kLight);
    QVERIFY(o.cell(4, 4).bShown && o.cell(4, 4).cFill == kSilver);
    o.gLine(2, 3);
    QVERIFY(!o.cell(4, 3).bShown);
    QCOMPARE(o.cell(4, 3).cFill, kSilver);
    QCOMPARE(o.cell(4, 3).cOutline, kSilver);
}

void TestDisplay::pauseCoversEverything()
{
    fixture::Game g;
    g->startFrame->hide();
    g.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(g.w.get()));
    g.settle({"MMMMM....."});
    auto* s = g->aFalling[1];
    s->move(twips::point(1680, 420 * (18 - 10) - 840));
    s->show();
    const QImage before = g->wClient->grab().toImage();
    QCOMPARE(at(before, 2, 1), kMid);
    QCOMPARE(at(before, 5, 10), kLight);
    g->ctlGrid21->gPause(true);
    const QImage paused = g->wClient->grab().toImage();
    QCOMPARE(at(paused, 2, 1), kSilver);
    QCOMPARE(at(paused, 5, 10), kSilver);
    QVERIFY(!g->ctlGrid21->message()->isHidden());
    QCOMPARE(g->ctlGrid21->message()->text(), QString("   HIT    START TO CONTINUE GAME "));
    g->ctlGrid21->gPause(false);
    QCOMPARE(g->wClient->grab().toImage(), before);
}

void TestDisplay::wellPicture()
{
    // Settled cells in both greys, a sprite in front of empty cells, a covered
    // row, the curtain and the game-over panel, each where the mapping puts it.
    fixture::Game g;
    g->startFrame->hide();
    g.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(g.w.get()));
    g.settle({"#.........", "M.#......M", "###....###"});
    auto* s = g->aFalling[3]; // T in form 1 at its entry place: (4..6, 17) and (5, 16)
    s->move(twips::point(1680, 0));
    s->show();
    QImage img = g->wClient->grab().toImage();
    QCOMPARE(at(img, 1, 3), kLight);
    QCOMPARE(at(img, 1, 2), kMid);
    QCOMPARE(at(img, 2, 2), kSilver);
    QCOMPARE(at(img, 5, 16), kLight);
    QCOMPARE(at(img, 4, 17), kLight);
    QCOMPARE(at(img, 4, 16), kSilver);
    // A cell's outline is dark.
    QCOMPARE(img.pixelColor(28 * 1, 504 - 28 * 3), QColor(Qt::black));

    g->ctlGrid21->gFlash(0, 1);
    g->ctlGrid21->gLine(1, 16);
    img = g->wClient->grab().toImage();
    QCOMPARE(at(img, 1, 1), kSilver);
    QCOMPARE(at(img, 5, 16), kLight);                                   // curtain cell, light grey
    QCOMPARE(img.pixelColor(28 * 4, 504 - 28 * 16), QColor(Qt::black)); // with a black outline
    QCOMPARE(at(img, 1, 2), kMid);

    g->ctlGrid21->gLine(2, 16);
    g->ctlGrid21->gFlash(1, 1);
    g->ctlGrid1->gOver(1);
    img = g->wClient->grab().toImage();
    img.save(QStringLiteral("well-over.png"));
    const QRect panel = g->ctlGrid1->panel()->geometry().translated(g->ctlGrid1->pos());
    QCOMPARE(panel.topLeft(), twips::point(1005, 825));
    // The words stand in front of the cells: a word's pixels are not the cell's colours only.
    const QRect word = g->ctlGrid1->word(2)->geometry().translated(g->ctlGrid1->pos());
    QCOMPARE(word.topLeft(), twips::point(1245, 4545));
    int dark = 0;
    for (int x = word.left(); x < word.right(); ++x)
        for (int y = word.top(); y < word.bottom(); ++y)
            dark += img.pixelColor(x, y).lightness() < 60;
    QVERIFY(dark > 100);
}

void TestDisplay::screenShowsThePanelAfterTheCurtain()
{
    // What reaches the screen, not a fresh rendering: the curtain rises over
    // the well, the game-over panel is shown behind it, and when the curtain
    // goes the panel must be painted, not what the curtain left there.
    fixture::Game g;
    g->startFrame->hide();
    g.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(g.w.get()));
    auto screenShot = [&] {
        QCoreApplication::processEvents();
        return QGuiApplication::primaryScreen()->grabWindow(g->winId()).toImage();
    };
    for (int r = 1; r <= 20; ++r) {
        g->ctlGrid21->gLine(1, static_cast<std::int16_t>(r));
        QCoreApplication::processEvents();
    }
    g->ctlGrid1->gOver(1);
    QCoreApplication::processEvents();
    for (int r = 1; r <= 20; ++r) {
        g->ctlGrid21->gLine(2, static_cast<std::int16_t>(r));
        QCoreApplication::processEvents();
    }
    const QImage img = screenShot();
    const QPoint centre = g->ctlGrid1->panel()->geometry().translated(g->ctlGrid1->pos()).topLeft() + QPoint(20, 20);
    const QPoint inWindow = g->wClient->mapTo(g.w.get(), centre);
    QCOMPARE(img.pixelColor(inWindow * img.devicePixelRatio()),
             g->ctlGrid1->panel()->palette().color(QPalette::Button));
    // An empty cell of the well shows the window's silver again.
    QCOMPARE(
        img.pixelColor(g->wClient->mapTo(g.w.get(), QPoint(28 * 9 + 14, 504 - 28 * 2 + 14)) * img.devicePixelRatio()),
        kSilver);
}

void TestDisplay::screenMatchesAFreshPicture()
{
    // After any run of display operations and sprite moves, what the screen
    // holds equals a fresh rendering of the window: nothing stale is left.
    fixture::Game g;
    g->startFrame->hide();
    g.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(g.w.get()));
    QRandomGenerator rng(7);
    auto* s = g->aFalling[5];
    s->show();
    for (int step = 0; step < 400; ++step) {
        const auto r = static_cast<std::int16_t>(rng.bounded(1, 21));
        switch (rng.bounded(10)) {
        case 0: g->ctlGrid21->gLine(1, r); break;
        case 1: g->ctlGrid21->gLine(2, r); break;
        case 2: g->ctlGrid21->gFlash(static_cast<int>(rng.bounded(2)), r); break;
        case 3: g->ctlGrid21->gPause(rng.bounded(4) == 0); break;
        case 4: g->ctlGrid1->gOver(static_cast<int>(rng.bounded(2))); break;
        case 5:
            g->ctlGrid1->vGrid(static_cast<std::int16_t>(rng.bounded(1, 8)), 1,
                               static_cast<std::int16_t>(rng.bounded(-3, 4)),
                               static_cast<std::int16_t>(rng.bounded(1, 18)));
            break;
        case 6: g->ctlGrid1->gComp(1, r, 0, 0, 0); break;
        case 7: s->move(twips::point(420 * rng.bounded(1, 9), 420 * rng.bounded(-2, 16))); break;
        case 8: s->ButA(); break;
        case 9:
            // As the game moves the falling piece: one repaint around the
            // shown squares' old and new places.
            platform::moveRepaintingChange(s, twips::point(420 * rng.bounded(1, 9), 420 * rng.bounded(-2, 16)),
                                           s->shownRect());
            break;
        }
        if (step % 10 == 9) {
            QCoreApplication::processEvents();
            const QImage screen = QGuiApplication::primaryScreen()->grabWindow(g->winId()).toImage();
            const QRect client(g->wClient->mapTo(g.w.get(), QPoint(0, 0)), g->wClient->size());
            const QImage shown = screen.copy(client).convertToFormat(QImage::Format_RGB32);
            const QImage fresh = g->wClient->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QVERIFY2(shown == fresh, qPrintable(QStringLiteral("step %1").arg(step)));
        }
    }
}

QTEST_MAIN(TestDisplay)
#include "tst_display.moc"
