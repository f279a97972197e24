// SPDX-License-Identifier: MIT
// The icon reads at every size and on every panel: the small sizes are drawn
// on whole pixels in the emblem's own colours, and at every size, the SVG's
// included, the pixels along the icon's edge stand out from a dark and from
// a light panel by at least 3:1.
#include "game/pictures.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace {

// Relative luminance and contrast ratio, as accessibility guidelines define
// them for sRGB colours.
double luminance(QRgb c)
{
    auto channel = [](int v) {
        const double d = v / 255.0;
        return d <= 0.04045 ? d / 12.92 : std::pow((d + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QImage emblem(int n)
{
    QImage img(n, n, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    game::paintEmblem(p, QRectF(0, 0, n, n));
    return img;
}

// The lowest contrast, against the panel, of the icon's edge: its opaque
// pixels next to a pixel it covers only in part or not at all, seen on the
// panel. The blended pixels outside them are the panel's own mix.
double edgeContrast(const QImage& icon, QRgb cPanel, QString* pWhere)
{
    const QImage img = icon.convertToFormat(QImage::Format_ARGB32);
    auto opaque = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < img.width() && y < img.height() && qAlpha(img.pixel(x, y)) == 255;
    };
    double dLowest = 21;
    int nEdge = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (!opaque(x, y) || (opaque(x - 1, y) && opaque(x + 1, y) && opaque(x, y - 1) && opaque(x, y + 1)))
                continue;
            ++nEdge;
            const double d = contrast(img.pixel(x, y), cPanel);
            if (d < dLowest) {
                dLowest = d;
                *pWhere = QStringLiteral("%1,%2 is #%3")
                              .arg(x)
                              .arg(y)
                              .arg(img.pixel(x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'));
            }
        }
    return nEdge > 0 ? dLowest : 0;
}

} // namespace

class TestIcon : public QObject {
    Q_OBJECT
private slots:
    void smallSizesAreWholePixels_data();
    void smallSizesAreWholePixels();
    void standsOutOnPanels_data();
    void standsOutOnPanels();
    void docsGiveEverySize();
};

void TestIcon::smallSizesAreWholePixels_data()
{
    QTest::addColumn<int>("size");
    for (int n : {16, 22, 24, 32})
        QTest::addRow("%d px", n) << n;
}

void TestIcon::smallSizesAreWholePixels()
{
    // Every pixel is whole and one of the emblem's colours: the rim, the
    // square, the two greys of the cells or the cells' outline; none is a
    // blend of two of them. The corner pixels alone are left out.
    QFETCH(int, size);
    const QImage img = emblem(size);
    const QList<QRgb> aColours {qRgb(0x80, 0x80, 0x80), qRgb(0x40, 0x40, 0x40), qRgb(0xE0, 0xE0, 0xE0), qRgb(0, 0, 0)};
    int nLight = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const QRgb c = img.pixel(x, y);
            if ((x == 0 || x == size - 1) && (y == 0 || y == size - 1)) {
                QCOMPARE(qAlpha(c), 0);
                continue;
            }
            QVERIFY2(aColours.contains(c),
                     qPrintable(QStringLiteral("pixel %1,%2 is #%3").arg(x).arg(y).arg(c, 8, 16, QLatin1Char('0'))));
            nLight += c == qRgb(0xE0, 0xE0, 0xE0);
        }
    // The T piece is there: four light cells of at least 3 x 3 pixels each.
    QVERIFY2(nLight >= 4 * 9, qPrintable(QString::number(nLight)));
}

void TestIcon::standsOutOnPanels_data()
{
    QTest::addColumn<QImage>("icon");
    QTest::addColumn<QRgb>("panel");
    const QList<std::pair<const char*, QRgb>> aPanels {{"dark", qRgb(0x20, 0x20, 0x20)},
                                                       {"light", qRgb(0xF0, 0xF0, 0xF0)}};
    for (int n : {16, 22, 24, 32, 48, 64, 128, 256})
        for (const auto& [cPanel, c] : aPanels)
            QTest::addRow("%d px on a %s panel", n, cPanel) << emblem(n) << c;

    // The SVG, as a desktop renders it for large sizes.
    QTemporaryDir d;
    for (int n : {64, 256}) {
        const QString cOut = d.filePath(QStringLiteral("%1.png").arg(n));
        const int nStatus = QProcess::execute(QStringLiteral("rsvg-convert"),
                                              {QStringLiteral("-w"), QString::number(n), QStringLiteral("-h"),
                                               QString::number(n), QStringLiteral("-o"), cOut,
                                               QStringLiteral(KQ_ICON_SVG)});
        const QImage img(cOut);
        for (const auto& [cPanel, c] : aPanels)
            QTest::addRow("SVG at %d px on a %s panel", n, cPanel) << (nStatus == 0 ? img : QImage()) << c;
    }
}

void TestIcon::standsOutOnPanels()
{
    QFETCH(QImage, icon);
    QFETCH(QRgb, panel);
    QVERIFY2(!icon.isNull(), "no picture: rsvg-convert is missing (run tools/setup.sh)");
    QString cWhere;
    const double d = edgeContrast(icon, panel, &cWhere);
    QVERIFY2(d >= 3.0, qPrintable(QStringLiteral("contrast %1:1 at %2").arg(d, 0, 'f', 2).arg(cWhere)));
}

// The developers' guide and the performance notes speak of the icon's sizes:
// the guide lists them, the notes count them, as the window icon offers them.
void TestIcon::docsGiveEverySize()
{
    QList<int> aSizes;
    for (const QSize& s : game::windowIcon().availableSizes())
        aSizes << s.width();
    std::sort(aSizes.begin(), aSizes.end());
    QVERIFY(aSizes.size() >= 2);
    QStringList aNames;
    for (int n : aSizes)
        aNames << QString::number(n);
    const QString cLast = aNames.takeLast();
    const QString cList = QStringLiteral("PNGs of %1 and %2 pixels").arg(aNames.join(QLatin1String(", ")), cLast);
    const char* const aWords[] = {"no",    "one",   "two",  "three", "four",   "five",  "six",
                                  "seven", "eight", "nine", "ten",   "eleven", "twelve"};
    QVERIFY(aSizes.size() < static_cast<qsizetype>(std::size(aWords)));
    const QString cCount = QStringLiteral("all %1 sizes").arg(QLatin1String(aWords[aSizes.size()]));

    const auto text = [](const char* cFile) {
        QFile f(QStringLiteral(KQ_SOURCE_DIR "/") + QLatin1String(cFile));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).simplified() : QString();
    };
    QVERIFY2(text("docs/DEVELOPING.md").contains(cList), qPrintable("docs/DEVELOPING.md does not say " + cList));
    QVERIFY2(text("docs/PERFORMANCE.md").contains(cCount), qPrintable("docs/PERFORMANCE.md does not say " + cCount));
}

QTEST_MAIN(TestIcon)
#include "tst_icon.moc"
