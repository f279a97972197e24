// SPDX-License-Identifier: MIT
// The main window as the player first sees it, menu bar and welcome frame,
// drawn with the faces the system has or the game brings. The Linux build
// writes its picture (KQ_WELCOME_SAVE names the file); the Windows build,
// which brings Inter, Liberation Sans and DejaVu Sans where Windows lacks the
// rules' faces, is held to it pixel for pixel (KQ_WELCOME_PICTURE), offscreen
// and on the windows platform with the font engine the programs choose, and
// the figures of any difference are printed.
#include "gamefixture.h"

#include "game/run.h"
#include "platform/fontengine.h"

#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QTest>

namespace {

// The window as it is drawn, in device pixels.
QImage drawn(game::Form1& w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestWelcome : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { game::applyLook(); }
    void sameAsLinux();
};

void TestWelcome::sameAsLinux()
{
    fixture::Game g;
    g.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(g.w.get()));
    const QImage image = drawn(*g);

    const QByteArray cSave = qgetenv("KQ_WELCOME_SAVE");
    if (!cSave.isEmpty())
        QVERIFY(image.save(QString::fromLocal8Bit(cSave), "PNG"));
    const QByteArray cPicture = qgetenv("KQ_WELCOME_PICTURE");
    if (cPicture.isEmpty())
        QSKIP("no picture to hold the window to (KQ_WELCOME_PICTURE)");
    const QImage linux = QImage(QString::fromLocal8Bit(cPicture)).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!linux.isNull(), cPicture.constData());

    QCOMPARE(image.size(), linux.size());
    // The differing pixels of the menu bar and of the client area apart, with
    // the box round them; a pixel whose channels all lie within 48 of the
    // other's is an edge the two font engines smooth differently.
    const int nBar = g->menuBar()->height();
    struct Part {
        const char* cName;
        int nFrom, nTo;
        int nDiffer = 0, nFar = 0;
        QRect box;
    } aParts[] = {{"menu bar", 0, nBar, 0, 0, QRect()}, {"client area", nBar, image.height(), 0, 0, QRect()}};
    for (Part& p : aParts)
        for (int y = p.nFrom; y < p.nTo; ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb a = image.pixel(x, y), b = linux.pixel(x, y);
                if (a == b)
                    continue;
                ++p.nDiffer;
                p.box |= QRect(x, y, 1, 1);
                if (std::abs(qRed(a) - qRed(b)) > 48 || std::abs(qGreen(a) - qGreen(b)) > 48
                    || std::abs(qBlue(a) - qBlue(b)) > 48)
                    ++p.nFar;
            }
    for (const Part& p : aParts)
        qInfo("%s: %d of %d pixels differ from Linux's, %d of them by more than smoothing; box %d,%d %dx%d", p.cName,
              p.nDiffer, image.width() * (p.nTo - p.nFrom), p.nFar, p.box.x(), p.box.y(), p.box.width(),
              p.box.height());
    for (const Part& p : aParts)
        QVERIFY2(p.nFar == 0, p.cName);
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
    TestWelcome t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "tst_welcome.moc"
