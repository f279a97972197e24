// SPDX-License-Identifier: MIT
// The main window as it stands after start-up: its children at their places,
// the menu, the welcome state, and both builds' captions.
#include "game/pictures.h"
#include "gamefixture.h"

#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTest>

// Qt Test runs the private slots one by one, and a slot whose name ends in _data supplies the rows
// for the slot it is named after. Tests that need a window build their own fixture::Game, so
// windows and their state do not carry over from one test to the next. g.w owns the form and g->
// reaches into it. Layout and state are read straight from the form's widgets, actions and timers,
// while the picture tests compare painted pixels. The starting level in util is a global shared by
// all games, so a test that changes it must put it back.
class TestWindow : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test, so the windows below are all built with the
    // look already applied.
    void initTestCase() { game::applyLook(); }
    void clientAreaSize();
    void childGeometry_data();
    void childGeometry();
    void stacking();
    void menu_data();
    void menu();
    void menuTitles();
    void welcomeState();
    void captionByBuild_data();
    void captionByBuild();
    void welcomePicture();
    void windowIconOffersItsSizes();
    void accessibleNames();
};

void TestWindow::clientAreaSize()
{
    fixture::Game g;
    g.w->show();
    // Sizes are read only once the window is exposed, because showing it is what settles the menu
    // bar and the client area below it.
    QVERIFY(QTest::qWaitForWindowExposed(g.w.get()));
    QCOMPARE(g->wClient->size(), QSize(486, 505));
    QCOMPARE(g->wClient->y(), g->menuBar()->height());
    // The menu bar's height depends on style and font, so it is measured; only the 486 by 505
    // client area is fixed.
    QCOMPARE(g->size(), QSize(486, 505 + g->menuBar()->height()));
}

void TestWindow::childGeometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry"); // in logical pixels, client coordinates
    // The panels and strips are 595 high in a client area of 505, so their lower ends are cut off
    // by the parent.
    QTest::newRow("left panel") << "Shape3" << QRect(0, 0, 28, 595);
    QTest::newRow("right panel") << "Shape4" << QRect(309, -1, 199, 597);
    QTest::newRow("left strip") << "Shape1" << QRect(16, 0, 12, 595);
    QTest::newRow("right strip") << "Shape2" << QRect(308, 0, 12, 595);
    QTest::newRow("welcome frame") << "startFrame" << QRect(28, 8, 280, 494);
    // Both displays are ten 28-pixel columns plus one pixel wide (281). This one is 25 rows plus
    // one pixel high (701) and starts six rows above the client area (-168); the overlay has 23
    // rows (645) and starts two above (-56).
    QTest::newRow("board display") << "ctlGrid1" << QRect(28, -168, 281, 701);
    QTest::newRow("overlay display") << "ctlGrid21" << QRect(28, -56, 281, 645);
    QTest::newRow("START button") << "cmdStart" << QRect(340, 303, 128, 34);
    QTest::newRow("preview box") << "Frame1" << QRect(339, 352, 128, 128);
    QTest::newRow("score box") << "Frame2" << QRect(339, 33, 128, 67);
    QTest::newRow("score caption box") << "Frame3" << QRect(354, 20, 98, 37);
    QTest::newRow("level box") << "Frame4" << QRect(339, 116, 128, 77);
    QTest::newRow("lines box") << "Frame6" << QRect(339, 209, 128, 77);
    // The preview pieces are siblings of the preview box and reach past its edges: this one ends
    // at x 474, the box at 466.
    QTest::newRow("preview straight") << "ctlLineX" << QRect(346, 351, 129, 125);
    QTest::newRow("preview square") << "ctlBlockX" << QRect(374, 391, 64, 70);
    QTest::newRow("preview T") << "ctlTX" << QRect(360, 363, 90, 91);
    QTest::newRow("preview S") << "ctlSX" << QRect(360, 391, 102, 109);
}

void TestWindow::childGeometry()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    fixture::Game g;
    // geometry() is relative to the parent, so only a direct child of wClient can be compared with
    // client coordinates.
    auto* w = g->wClient->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
    QVERIFY2(w, qPrintable(name));
    QCOMPARE(w->geometry(), geometry);
}

void TestWindow::stacking()
{
    // Front to back: welcome frame, overlay, board display, falling sprites.
    fixture::Game g;
    // Qt keeps child widgets in stacking order in this list, the last one in front, so a higher
    // index means nearer to the viewer.
    const QObjectList& kids = g->wClient->children();
    auto at = [&](const char* name) {
        return kids.indexOf(g->wClient->findChild<QObject*>(QString::fromLatin1(name)));
    };
    QVERIFY(at("startFrame") > at("ctlGrid21"));
    QVERIFY(at("ctlGrid21") > at("ctlGrid1"));
    // indexOf gives -1 for a name that is not found. Since each sprite must be at 0 or above and
    // the displays and frame above that, the chain also proves that all of them exist.
    for (const char* s : {"ctlLine1", "ctlBlock1", "ctlT1", "ctl11", "ctl71", "ctlZ1", "ctlS1"})
        QVERIFY2(at("ctlGrid1") > at(s) && at(s) >= 0, s);
    // The two overlap, so the piece would be covered by the box if the order were reversed.
    QVERIFY(at("ctlLineX") > at("Frame1"));
    // Board cell (c, r) lies at (28 c, 504 - 28 r) of the client area on both displays.
    QCOMPARE(display::ctlGrid::cellRect(3, 5).translated(g->ctlGrid1->pos()).topLeft(), QPoint(84, 364));
    QCOMPARE(display::ctlGrid2::cellRect(3, 5).translated(g->ctlGrid21->pos()).topLeft(), QPoint(84, 364));
}

void TestWindow::menu_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("ticked"); // -1 not tickable
    QTest::newRow("new game") << "mnuFileNewGame"
                              << "&New Game" << QKeySequence(Qt::CTRL | Qt::Key_N) << true << -1;
    // Pause is the one entry expected to be disabled, as no game is running at start-up.
    QTest::newRow("pause") << "mnuFilePause"
                           << "&Pause" << QKeySequence(Qt::CTRL | Qt::Key_P) << false << -1;
    QTest::newRow("exit") << "mnuFileExit"
                          << "E&xit" << QKeySequence() << true << -1;
    QTest::newRow("high scores") << "mnuViewScorelist"
                                 << "&High Scores..." << QKeySequence() << true << -1;
    QTest::newRow("starting level") << "mnuOptionsSLevel"
                                    << "Starting &Level..." << QKeySequence() << true << -1;
    QTest::newRow("preview") << "mnuOptionsPre"
                             << "Tetrad &Preview" << QKeySequence() << true << 1;
    QTest::newRow("flash away") << "mnuOptionsFlash"
                                << "&Flash Away" << QKeySequence() << true << 1;
    QTest::newRow("about") << "mnuHelpAbout"
                           << "&About Gravok QX..." << QKeySequence() << true << -1;
}

void TestWindow::menu()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    QFETCH(bool, enabled);
    QFETCH(int, ticked);
    fixture::Game g;
    auto* a = g->findChild<QAction*>(name);
    QVERIFY2(a, qPrintable(name));
    QCOMPARE(a->text(), caption);
    QCOMPARE(a->shortcut(), shortcut);
    QCOMPARE(a->isEnabled(), enabled);
    // A ticked value of -1 expects an action that cannot be ticked, and its state is then not
    // looked at; 1 expects one that can be and is.
    QCOMPARE(a->isCheckable(), ticked >= 0);
    if (ticked >= 0)
        QCOMPARE(a->isChecked(), ticked == 1);
}

void TestWindow::menuTitles()
{
    fixture::Game g;
    QStringList titles;
    for (QAction* a : g->menuBar()->actions())
        titles << a->text();
    QCOMPARE(titles, (QStringList {"&File", "&View", "&Options", "&Help"}));
    const QList<QAction*> file = g->mnuFile->actions();
    // The separator counts as an action. A failed comparison leaves the test, so index 2 is within
    // range on the next line.
    QCOMPARE(file.size(), 4);
    QVERIFY(file[2]->isSeparator());
}

void TestWindow::welcomeState()
{
    fixture::Game g;
    g.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(g.w.get()));
    QVERIFY(g->startFrame->isVisible());
    QCOMPARE(g->lblScore->text(), QString("0"));
    QCOMPARE(g->lblLevel->text(), QString("0"));
    QCOMPARE(g->lblLines->text(), QString("0"));
    QCOMPARE(g->cmdStart->text(), QString("&START"));
    QVERIFY(g->cmdStart->Tag.isEmpty());
    QVERIFY(!g->mnuFilePause->isEnabled());
    // Nothing may tick before START is pressed, though the intervals checked below are already
    // set.
    QVERIFY(!g->Timer1.isEnabled() && !g->TimeFlash.isEnabled() && !g->timeEnd.isEnabled());
    QCOMPARE(g->TimeFlash.interval(), 140);
    QCOMPARE(g->timeEnd.interval(), 20);
    QVERIFY(g->cMas.isEmpty());
    for (int t = 1; t <= 7; ++t) {
        // isHidden() tells of the widget's own state, so it cannot pass merely because a parent is
        // not shown, as !isVisible() could.
        QVERIFY(g->aFalling[t]->isHidden());
        QVERIFY(g->aPreview[t]->isHidden());
    }
    QCOMPARE(fixture::runState(*g), QString("Welcome"));
    // The welcome frame hides the well: its centre shows the frame, not a cell.
    const QImage shot = g->wClient->grab().toImage();
    // The frame spans x 28 to 307, so its centre is x 167; y 60 lies inside its 8 to 501.
    QCOMPARE(shot.pixelColor(g->startFrame->geometry().center().x(), 60), QColor(0xC0, 0xC0, 0xC0));
    shot.save(QStringLiteral("window-welcome.png"));
}

void TestWindow::captionByBuild_data()
{
    QTest::addColumn<bool>("current");
    QTest::addColumn<QString>("caption");
    QTest::newRow("1.2.1") << true << "Kelvarin QX v1.2.1";
    QTest::newRow("1.2") << false << "Kelvarin QX v1.2";
}

void TestWindow::captionByBuild()
{
    QFETCH(bool, current);
    QFETCH(QString, caption);
    // The build is chosen when the game is constructed, so each row needs a new window.
    fixture::Game g({3}, current ? game::kBuild121 : game::kBuild12);
    QCOMPARE(g->windowTitle(), caption);
    QVERIFY(!g->windowIcon().isNull());
    QVERIFY(!(g->windowFlags() & Qt::WindowMaximizeButtonHint));
}

void TestWindow::windowIconOffersItsSizes()
{
    // A window system that takes every size an icon offers (X does) gets
    // each drawn at that size, from the title bar's to the task switcher's.
    const QIcon icon = game::windowIcon();
    const QList<QSize> aSizes = icon.availableSizes();
    QVERIFY(aSizes.contains(QSize(16, 16)));
    QVERIFY(aSizes.contains(QSize(256, 256)));
    // The loop covers whatever sizes the icon offers, so a size added later is checked as well.
    for (const QSize& sz : aSizes) {
        QImage want(sz, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it must be cleared before the emblem is painted
        // over it.
        want.fill(Qt::transparent);
        QPainter p(&want);
        game::paintEmblem(p, QRectF(QPointF(0, 0), QSizeF(sz)));
        // The painter has to finish before the image is compared.
        p.end();
        // The ratio of 1.0 keeps the pixmap at sz pixels on a scaled display. Images of different
        // formats never compare equal, hence the conversion to the format of the expected image.
        const QImage got = icon.pixmap(sz, 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QVERIFY2(got == want, qPrintable(QStringLiteral("%1 px").arg(sz.width())));
    }
}

void TestWindow::welcomePicture()
{
    // The picture paints something of the game's own greys, not a blank box.
    fixture::Game g;
    g.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(g.w.get()));
    const QImage img = g->Image1->grab().toImage();
    int light = 0, mid = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // Each exact match adds one; blended edge pixels do not count. More than 500 is an
            // area larger than 22 by 22 pixels (484).
            light += c == QColor(0xE0, 0xE0, 0xE0);
            mid += c == QColor(0x80, 0x80, 0x80);
        }
    QVERIFY(light > 500);
    QVERIFY(mid > 500);
}

void TestWindow::accessibleNames()
{
    // The counters read as what they count, and the well's announcer tells
    // of pauses.
    fixture::Game g({3, 3});
    // The level is set before the click that starts the game, which is then expected to run at
    // level 3.
    util::nStartLevel = 3;
    g->cmdStart_Click();
    g->nScore = 1160;
    // One row at level 3 adds 160 points here, 1160 + 160 = 1320, and takes the line count from 0
    // to 1.
    g->SLL(1);
    QCOMPARE(g->lblScore->accessibleName(), QString("Score 1320"));
    QCOMPARE(g->lblLevel->accessibleName(), QString("Level 3"));
    QCOMPARE(g->lblLines->accessibleName(), QString("Lines 1"));
    // The same handler starts, pauses and continues: the first click began the game, this one
    // pauses it and the next resumes it.
    g->cmdStart_Click();
    QCOMPARE(g->ctlAnnounce->message(), QString("Game paused"));
    g->cmdStart_Click();
    QCOMPARE(g->ctlAnnounce->message(), QString("Game continued"));
    QVERIFY(!g->cmdStart->accessibleDescription().isEmpty());
    // This global outlives the game, so it goes back to 0 for whatever runs next in the process.
    util::nStartLevel = 0;
}

// The class with Q_OBJECT is defined in a .cpp file, so moc's output has to be included after it.
QTEST_MAIN(TestWindow)
#include "tst_window.moc"
