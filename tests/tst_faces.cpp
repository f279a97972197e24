// SPDX-License-Identifier: MIT
// The game's windows as the player sees them, drawn with the faces the system
// has or the game brings: the main window with its menu bar and welcome
// frame, the four small windows and the Clear Scores question. The Linux
// build writes its pictures (KQ_FACES_SAVE names a folder); the Windows build,
// which brings Inter, Liberation Sans and DejaVu Sans where Windows lacks the
// rules' faces, is held to them pixel for pixel (KQ_FACES_PICTURES), offscreen
// and on the windows platform with the font engine the programs choose, and
// the figures of any difference are printed.
#include "gamefixture.h"

#include "game/run.h"
#include "platform/fontengine.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QTest>
#include <QTimer>

namespace {

QImage drawn(QWidget* w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The differing pixels of a band of rows, with the box round them; a pixel
// whose channels all lie within 48 of the other's is an edge the two font
// engines smooth differently.
struct Band {
    QString cName;
    int nFrom = 0, nTo = 0;
    int nDiffer = 0, nFar = 0;
    QRect box;
};

void compare(const QImage& a, const QImage& b, Band& band)
{
    for (int y = band.nFrom; y < band.nTo; ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (p == q)
                continue;
            ++band.nDiffer;
            band.box |= QRect(x, y, 1, 1);
            if (std::abs(qRed(p) - qRed(q)) > 48 || std::abs(qGreen(p) - qGreen(q)) > 48
                || std::abs(qBlue(p) - qBlue(q)) > 48)
                ++band.nFar;
        }
}

} // namespace

class TestFaces : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { game::applyLook(); }
    void sameAsLinux_data();
    void sameAsLinux();
};

void TestFaces::sameAsLinux_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("main window") << "Form1";
    QTest::newRow("high-score table") << "frmScore";
    QTest::newRow("name entry") << "frmScoreName";
    QTest::newRow("starting level") << "frmLevel";
    QTest::newRow("about") << "frmAbout";
    QTest::newRow("Clear Scores question") << "question";
}

void TestFaces::sameAsLinux()
{
    QFETCH(QString, window);
    fixture::Game g;
    g->show();
    QVERIFY(QTest::qWaitForWindowExposed(g.w.get()));
    // The question is asked by the table window.
    const std::unique_ptr<QWidget> dialog = fixture::smallWindow(
        window == QLatin1String("question") ? QStringLiteral("frmScore") : window, g.w.get());
    QWidget* w = dialog ? dialog.get() : g.w.get();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));

    QImage image;
    int nBar = 0; // the rows of a menu bar at the top, told apart from the rest
    QRect rIcon;  // the question's warning sign: the platform's own picture, not text
    if (window == QLatin1String("question")) {
        auto* pTable = static_cast<scores::frmScore*>(w);
        QTimer::singleShot(0, pTable, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (QTest::qWaitForWindowExposed(box)) {
                image = drawn(box);
                if (const QWidget* l = box->findChild<QWidget*>(QStringLiteral("qt_msgboxex_icon_label")))
                    rIcon = l->geometry();
            }
            box->done(QMessageBox::No);
        });
        pTable->clearScoresCommand_Click();
        QVERIFY(!image.isNull());
    } else {
        image = drawn(w);
        if (!dialog)
            nBar = g->menuBar()->height();
    }
    if (rIcon.isValid()) {
        QPainter p(&image);
        p.fillRect(rIcon, Qt::magenta);
    }

    const QString cFile = window + QStringLiteral(".png");
    const QString cSave = qEnvironmentVariable("KQ_FACES_SAVE");
    if (!cSave.isEmpty())
        QVERIFY(QDir().mkpath(cSave) && image.save(QDir(cSave).filePath(cFile), "PNG"));
    const QString cPictures = qEnvironmentVariable("KQ_FACES_PICTURES");
    if (cPictures.isEmpty())
        QSKIP("no pictures to hold the windows to (KQ_FACES_PICTURES)");
    const QImage linux = QImage(QDir(cPictures).filePath(cFile)).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!linux.isNull(), qPrintable(QDir(cPictures).filePath(cFile)));
    QCOMPARE(image.size(), linux.size());

    Band aBands[] = {{QStringLiteral("menu bar"), 0, nBar, 0, 0, QRect()},
                     {QStringLiteral("client area"), nBar, image.height(), 0, 0, QRect()}};
    for (Band& b : aBands) {
        if (b.nFrom == b.nTo)
            continue;
        compare(image, linux, b);
        qInfo("%s: %d of %d pixels differ from Linux's, %d of them by more than smoothing; box %d,%d %dx%d",
              qPrintable(b.cName), b.nDiffer, image.width() * (b.nTo - b.nFrom), b.nFar, b.box.x(), b.box.y(),
              b.box.width(), b.box.height());
    }
    for (const Band& b : aBands)
        QVERIFY2(b.nFar == 0, qPrintable(b.cName));
}

int main(int argc, char* argv[])
{
    // On the windows platform the programs choose their font engine before
    // their application object: so does the test.
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("windows")) {
        qunsetenv("QT_QPA_PLATFORM");
        platform::chooseFontEngine(argc, argv);
    }
    QApplication app(argc, argv);
    TestFaces t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_faces.moc"
