// SPDX-License-Identifier: MIT
// The windows on a screen of device pixel ratio 2 (the test runs with
// QT_SCALE_FACTOR=2): twice the size in device pixels, and drawn at that
// resolution, so cell outlines, pictures and text stay sharp instead of
// being a half-size bitmap scaled up.
//
// Scans across an edge are written one letter per device pixel: 'k' black,
// 'f' the fill, 's' silver, 'd' dark grey, '?' anything else, so a failure
// shows where the edge went soft.
#include "gamefixture.h"

#include "game/pictures.h"
#include "scores/frmabout.h"

#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QWindow>

namespace {

constexpr qreal kRatio = 2;
using fixture::kCell;

// The device pixels of a row (or a column) of a picture, in the letters of
// the header, from device position nFrom up to but not including nTo.
QString scan(const QImage& img, Qt::Orientation o, int nAt, int nFrom, int nTo, const QColor& cFill)
{
    QString s;
    for (int i = nFrom; i < nTo; ++i) {
        const QRgb c = o == Qt::Horizontal ? img.pixel(i, nAt) : img.pixel(nAt, i);
        if (c == fixture::kBlack.rgb())
            s += QLatin1Char('k');
        else if (c == cFill.rgb())
            s += QLatin1Char('f');
        else if (c == fixture::kSilver.rgb())
            s += QLatin1Char('s');
        else if (c == fixture::kDarkGrey.rgb())
            s += QLatin1Char('d');
        else
            s += QLatin1Char('?');
    }
    return s;
}

// The same picture as it would look drawn at half the resolution and scaled
// up smoothly: what every check here must tell from the real thing.
QImage softened(const QImage& img)
{
    return img.scaled(img.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(img.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage grabbed(QWidget* w)
{
    const QPixmap pm = w->grab();
    return pm.toImage().convertToFormat(QImage::Format_RGB32);
}

// A cell drawn at ratio 2, 56 device pixels across: a black outline of two
// device pixels each side, and fill between, with no pixel in between.
QString crispCellFault(const QImage& img, const QRect& rCell, const QColor& cFill)
{
    const QString cWant = QStringLiteral("kk") + QString(52, QLatin1Char('f')) + QStringLiteral("kk");
    const QPoint d = rCell.topLeft() * 2;
    const QString cRow = scan(img, Qt::Horizontal, d.y() + 28, d.x(), d.x() + 56, cFill);
    const QString cColumn = scan(img, Qt::Vertical, d.x() + 28, d.y(), d.y() + 56, cFill);
    if (cRow != cWant)
        return QStringLiteral("across the cell: %1").arg(cRow);
    if (cColumn != cWant)
        return QStringLiteral("down the cell: %1").arg(cColumn);
    return {};
}

// A cell of a sprite that nothing else covers: in front of every later
// sprite, clear of the label, and inside the window.
QRect uncoveredSpriteCell(const scores::frmAbout& w)
{
    for (std::size_t i = 0; i < w.aSprites.size(); ++i) {
        const pieces::PieceSprite* s = w.aSprites[i];
        for (const QPoint& c : s->shownCells()) {
            const QRect r(s->mapTo(&w, c * kCell), QSize(kCell, kCell));
            bool bFree = w.rect().contains(r) && !r.intersects(w.lblName1->geometry());
            for (std::size_t j = i + 1; j < w.aSprites.size() && bFree; ++j)
                for (const QPoint& o : w.aSprites[j]->shownCells())
                    if (r.intersects(QRect(w.aSprites[j]->mapTo(&w, o * kCell), QSize(kCell, kCell))))
                        bFree = false;
            if (bFree)
                return r;
        }
    }
    return {};
}

} // namespace

class TestHiDpi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void windowIsTwiceTheSize_data();
    void windowIsTwiceTheSize();
    void cellOutlineIsOneCrispLine_data();
    void cellOutlineIsOneCrispLine();
    void welcomePictureIsDrawnAtTheRatio();
    void textIsDrawnAtTheRatio();
    void windowIconHasPicturesAtTheRatio_data();
    void windowIconHasPicturesAtTheRatio();
};

void TestHiDpi::initTestCase()
{
    game::applyLook();
    QVERIFY2(QGuiApplication::primaryScreen()->devicePixelRatio() == kRatio,
             "the screen is not at ratio 2: run with QT_SCALE_FACTOR=2");
}

void TestHiDpi::windowIsTwiceTheSize_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("size"); // logical pixels, the same at every ratio; empty: not checked
    QTest::newRow("main window's client area") << "Form1" << QSize(486, 505);
    QTest::newRow("high-score table") << "frmScore" << QSize();
    QTest::newRow("name entry") << "frmScoreName" << QSize();
    QTest::newRow("starting level") << "frmLevel" << QSize();
    QTest::newRow("about") << "frmAbout" << QSize();
}

void TestHiDpi::windowIsTwiceTheSize()
{
    QFETCH(QString, window);
    QFETCH(QSize, size);
    fixture::Game g;
    g->show();
    const std::unique_ptr<QWidget> dialog = fixture::smallWindow(window, g.w.get());
    QWidget* w = dialog ? dialog.get() : g.w.get();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));

    QCOMPARE(w->windowHandle()->devicePixelRatio(), kRatio);
    QWidget* wMeasured = dialog ? w : g->wClient;
    if (size.isValid())
        QCOMPARE(wMeasured->size(), size);
    const QPixmap pm = wMeasured->grab();
    QCOMPARE(pm.devicePixelRatio(), kRatio);
    QCOMPARE(pm.size(), wMeasured->size() * 2);
}

void TestHiDpi::cellOutlineIsOneCrispLine_data()
{
    QTest::addColumn<QString>("scene");
    QTest::newRow("settled light cell, bottom left") << "settled 1 1";
    QTest::newRow("settled mid grey cell, top right") << "settled 10 18";
    QTest::newRow("falling piece") << "falling";
    QTest::newRow("preview of the next piece") << "preview";
    QTest::newRow("end curtain") << "curtain";
    QTest::newRow("about window's pieces") << "about";
}

void TestHiDpi::cellOutlineIsOneCrispLine()
{
    QFETCH(QString, scene);
    fixture::Game g({3, 4});
    g->show();
    QWidget* wWindow = g.w.get();
    QRect rCell; // logical pixels in wWindow
    QColor cFill = fixture::kLight;
    std::unique_ptr<scores::frmAbout> wAbout;
    auto spriteCell = [&](const pieces::PieceSprite* s) {
        QVERIFY(s && s->isVisible() && !s->shownCells().empty());
        rCell = QRect(s->mapTo(wWindow, s->shownCells().front() * kCell), QSize(kCell, kCell));
    };

    if (scene.startsWith(QLatin1String("settled"))) {
        const int nCol = scene.section(QLatin1Char(' '), 1, 1).toInt();
        const int nRow = scene.section(QLatin1Char(' '), 2, 2).toInt();
        QStringList aRows(nRow, QStringLiteral(".........."));
        aRows.first()[nCol - 1] = nRow == 1 ? QLatin1Char('#') : QLatin1Char('M');
        cFill = nRow == 1 ? fixture::kLight : fixture::kMid;
        g->cmdStart_Click();
        g->fallingSprite()->hide(); // not to cover a cell at the top
        g.settle(aRows);
        // Board cell (c, r) has its top-left corner at (28 c, 504 - 28 r) of the client area.
        rCell = QRect(g->wClient->mapTo(wWindow, QPoint(28 * nCol, 504 - 28 * nRow)), QSize(28, 28));
    } else if (scene == QLatin1String("falling")) {
        g->cmdStart_Click();
        spriteCell(g->fallingSprite());
    } else if (scene == QLatin1String("preview")) {
        g->cmdStart_Click();
        QCOMPARE(g->nObjNext, 4);
        spriteCell(g->aPreview[4]);
    } else if (scene == QLatin1String("curtain")) {
        g->cmdStart_Click();
        g->fallingSprite()->hide();
        g->timeEnd_Timer(); // the curtain's first row, board row 1
        rCell = QRect(g->wClient->mapTo(wWindow, QPoint(28, 504 - 28)), QSize(28, 28));
    } else if (scene == QLatin1String("about")) {
        wAbout = std::make_unique<scores::frmAbout>(g.w.get());
        wAbout->show();
        wWindow = wAbout.get();
        rCell = uncoveredSpriteCell(*wAbout);
        QVERIFY2(rCell.isValid(), "no piece in the about window stands uncovered");
        for (const auto* s : wAbout->aSprites)
            if (QRect(s->mapTo(wWindow, QPoint()), s->size()).contains(rCell))
                cFill = s->fillColour();
    }
    if (QTest::currentTestFailed())
        return;

    const QImage img = grabbed(wWindow);
    QCOMPARE(img.size(), wWindow->size() * 2);
    const QString cFault = crispCellFault(img, rCell, cFill);
    QVERIFY2(cFault.isEmpty(), qPrintable(cFault));
    QVERIFY2(!crispCellFault(softened(img), rCell, cFill).isEmpty(),
             "the check would not notice a cell scaled up from half the resolution");
}

void TestHiDpi::welcomePictureIsDrawnAtTheRatio()
{
    // The welcome picture's well has a dark grey frame whose edges fall
    // between device pixels. Drawn at ratio 2, each edge leaves at most one
    // pixel between silver and dark grey; scaled up, it would leave two.
    fixture::Game g;
    g->show();
    const QRect rPicture(g->Image1->mapTo(g->wClient, QPoint()), g->Image1->size());
    const QPixmap pm = g->wClient->grab(rPicture);
    QCOMPARE(pm.size(), rPicture.size() * 2);
    const QImage img = pm.toImage().convertToFormat(QImage::Format_RGB32);

    // A row through the left side of the frame, below the falling piece and
    // left of the settled cells.
    const int y = static_cast<int>(img.height() * 80 / 146);
    const QString cScan = scan(img, Qt::Horizontal, y, 0, img.width() / 6, fixture::kBlack);
    const QRegularExpression reSharp(QStringLiteral("^s+\\??d{6,}\\??s+$"));
    QVERIFY2(reSharp.match(cScan).hasMatch(), qPrintable(cScan));
    const QString cSoft = scan(softened(img), Qt::Horizontal, y, 0, img.width() / 6, fixture::kBlack);
    QVERIFY2(!reSharp.match(cSoft).hasMatch(), qPrintable(QStringLiteral("a scaled-up picture passes: ") + cSoft));
}

void TestHiDpi::textIsDrawnAtTheRatio()
{
    // The left edge of the upright stroke of the K in the welcome title, at
    // half its capital height: silver, at most one pixel of edge, then
    // black for the width of the stroke.
    fixture::Game g;
    g->show();
    QLabel* l = g->Label6;
    QVERIFY(l->text().startsWith(QLatin1Char('K')));
    const QImage img = grabbed(l->parentWidget());
    const QFontMetrics fm(l->font());
    const QRect rText = l->geometry();
    const int y = 2 * (rText.top() + fm.ascent() - fm.capHeight() / 2);
    const int x0 = 2 * rText.left();
    const int x1 = x0 + 2 * fm.horizontalAdvance(QLatin1Char('K')) / 3;
    const QString cScan = scan(img, Qt::Horizontal, y, x0, x1, fixture::kBlack);
    const QRegularExpression reSharp(QStringLiteral("^s+\\??k{8,}"));
    QVERIFY2(reSharp.match(cScan).hasMatch(), qPrintable(cScan));
    const QString cSoft = scan(softened(img), Qt::Horizontal, y, x0, x1, fixture::kBlack);
    QVERIFY2(!reSharp.match(cSoft).hasMatch(), qPrintable(QStringLiteral("scaled-up text passes: ") + cSoft));
}

void TestHiDpi::windowIconHasPicturesAtTheRatio_data()
{
    QTest::addColumn<int>("size"); // logical pixels
    QTest::newRow("title bar, 16 px") << 16;
    QTest::newRow("panel, 24 px") << 24;
    QTest::newRow("task switcher, 32 px") << 32;
}

void TestHiDpi::windowIconHasPicturesAtTheRatio()
{
    // The icon a window shows at ratio 2 is a picture of twice the size,
    // drawn at that size rather than scaled from another.
    QFETCH(int, size);
    const QPixmap pm = game::windowIcon().pixmap(QSize(size, size), kRatio);
    QCOMPARE(pm.devicePixelRatio(), kRatio);
    QCOMPARE(pm.size(), QSize(2 * size, 2 * size));

    QImage want(2 * size, 2 * size, QImage::Format_ARGB32_Premultiplied);
    want.fill(Qt::transparent);
    QPainter p(&want);
    game::paintEmblem(p, QRectF(0, 0, 2 * size, 2 * size));
    p.end();
    const QImage got = pm.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int nDiffer = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (got.pixel(x, y) != want.pixel(x, y))
                ++nDiffer;
    QCOMPARE(nDiffer, 0);
}

QTEST_MAIN(TestHiDpi)
#include "tst_hidpi.moc"
