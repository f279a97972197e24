// SPDX-License-Identifier: MIT
// The game at the display's scale (KQ_SCALE: 1, 1.5, 2): on Linux as
// QT_SCALE_FACTOR sets it, on Windows as the display's setting (Wine's
// LogPixels) does. The window keeps its size in logical pixels, and every
// cell of the well is drawn whole on the screen: its outline and fill fall on
// whole device pixels, with no pixel blended between them.
//
// Scans across a cell are written one letter per device pixel: 'k' black,
// 'f' the fill, '?' anything else.
#include "gamefixture.h"

#include "game/run.h"

#include <QScreen>
#include <QTest>
#include <QWindow>

namespace {

// A scan from the screen's picture of the client area across one row (or
// down one column) of device pixels.
QString scan(const QImage& img, Qt::Orientation o, int nAt, int nFrom, int nTo, const QColor& cFill)
{
    QString s;
    for (int i = nFrom; i < nTo; ++i) {
        const QRgb c = o == Qt::Horizontal ? img.pixel(i, nAt) : img.pixel(nAt, i);
        s += c == qRgb(0, 0, 0) ? QLatin1Char('k') : c == cFill.rgb() ? QLatin1Char('f') : QLatin1Char('?');
    }
    return s;
}

} // namespace

class TestScale : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cellsAreWhole_data();
    void cellsAreWhole();

private:
    qreal dScale = 1;
};

void TestScale::initTestCase()
{
    game::applyLook();
    bool bOk = false;
    dScale = qEnvironmentVariable("KQ_SCALE", QStringLiteral("1")).toDouble(&bOk);
    QVERIFY(bOk);
}

void TestScale::cellsAreWhole_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::newRow("bottom left, light") << 1 << 1;
    QTest::newRow("odd column and row, mid grey") << 5 << 7;
    QTest::newRow("top right, mid grey") << 10 << 18;
}

void TestScale::cellsAreWhole()
{
    QFETCH(int, column);
    QFETCH(int, row);
    fixture::Game g;
    g->show();
    QVERIFY(QTest::qWaitForWindowExposed(g.w.get()));
    QCOMPARE(g->windowHandle()->devicePixelRatio(), dScale);
    QCOMPARE(g->wClient->size(), QSize(486, 505));

    g->cmdStart_Click();
    g->fallingSprite()->hide();
    QStringList aRows(row, QStringLiteral(".........."));
    aRows.first()[column - 1] = row == 1 ? QLatin1Char('#') : QLatin1Char('M');
    g.settle(aRows);
    const QColor cFill = row == 1 ? fixture::kLight : fixture::kMid;
    // Painted and on the screen before the screen is read.
    g->repaint();
    QCoreApplication::processEvents();

    // What the screen shows of the client area, in device pixels. The
    // offscreen platform has no screen to read: there the window's own
    // drawing is taken.
    const QPoint pClient = g->wClient->mapTo(g.w.get(), QPoint());
    const QPixmap pm = QGuiApplication::platformName() == QLatin1String("offscreen")
                           ? g->wClient->grab()
                           : g->screen()->grabWindow(g->winId(), pClient.x(), pClient.y(), 486, 505);
    const QImage img = pm.toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(img.width(), qRound(486 * dScale));

    // Board cell (c, r) has its top-left corner at (28 c, 504 - 28 r) of the
    // client area; drawn whole, it spans 28 times the scale in device pixels
    // from its first whole pixel on, outline to outline.
    const int nCell = qRound(28 * dScale);
    const int x = qRound(28 * column * dScale), y = qRound((504 - 28 * row) * dScale);
    const int nLine = qRound(dScale);
    const QString cWant = QString(nLine, QLatin1Char('k')) + QString(nCell - 2 * nLine, QLatin1Char('f'))
                          + QString(nLine, QLatin1Char('k'));
    const auto fault = [&](const QImage& i) -> QString {
        const QString cAcross = scan(i, Qt::Horizontal, y + nCell / 2, x, x + nCell, cFill);
        const QString cDown = scan(i, Qt::Vertical, x + nCell / 2, y, y + nCell, cFill);
        for (const QString& c : {cAcross, cDown})
            if (c.contains(QLatin1Char('?')) || !c.startsWith(QLatin1Char('k')) || !c.endsWith(QLatin1Char('k'))
                || c.count(QLatin1Char('f')) < nCell - 2 * nLine - 1)
                return QStringLiteral("%1 the cell: %2 (about %3)")
                    .arg(&c == &cAcross ? QStringLiteral("across") : QStringLiteral("down"), c, cWant);
        return {};
    };
    const QString cFault = fault(img);
    QVERIFY2(cFault.isEmpty(), qPrintable(cFault));
    // The same picture drawn at the logical size and scaled up smoothly:
    // what the check must tell from the real thing.
    if (dScale > 1) {
        const QImage soft = img.scaled(g->wClient->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .scaled(img.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QVERIFY2(!fault(soft).isEmpty(), "the check would not notice a cell scaled up from the logical size");
    }
}

QTEST_MAIN(TestScale)
#include "tst_scale.moc"
