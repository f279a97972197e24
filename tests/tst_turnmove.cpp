// SPDX-License-Identifier: MIT
// A turn and moves typed at once on a real X server (the test runs under its
// own, started by xvfb-run): keys typed with xdotool turn and move a piece at
// its entry place, and then what the X server holds of the well is compared
// with a picture drawn from the game's state alone. Well pixels are relative
// to the well's top-left corner, board cell (c, r) at x = 28 (c - 1), y = 504 - 28 r.
#include "gamefixture.h"
#include "pieceforms.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

namespace {

using fixture::kCell;
constexpr int kColumns = 10;
// The rows the client area shows; higher rows are above it.
constexpr int kRows = 18;
// The well in the client area.
constexpr int kWellWidth = kColumns * kCell;
constexpr int kWellHeight = kRows * kCell;
const QRect kWell {kCell, 0, kWellWidth, kWellHeight};

using fixture::kBlack;
using fixture::kSilver;

QString colourName(QRgb n)
{
    switch (n & 0xFFFFFF) {
    case 0xC0C0C0: return QStringLiteral("silver");
    case 0xE0E0E0: return QStringLiteral("light grey");
    case 0x808080: return QStringLiteral("mid grey");
    case 0x000000: return QStringLiteral("black");
    default: return QStringLiteral("#%1").arg(n & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    }
}

// The well as it should look: silver, and the falling piece's cells where the
// game's fields put them.
QImage expectedWell(const game::Form1& w)
{
    QImage img(kWell.size(), QImage::Format_RGB32);
    img.fill(kSilver);
    const QColor cFill = fixture::pieceColour(w.nObj);
    QPainter p(&img);
    fixture::forEachCell(w.nObj, w.nObjForm, w.nLR, w.nUD + w.nUDc, [&](int c, int r) {
        const QRect rc((c - 1) * kCell, (kRows - r) * kCell, kCell, kCell);
        p.fillRect(rc, kBlack);
        p.fillRect(rc.adjusted(1, 1, -1, -1), cFill);
    });
    return img;
}

// What the X server holds of the well. On xcb this reads the server's
// pixels, which are what the program's repaints left there.
QImage screenWell(const game::Form1& w)
{
    const QPoint pAt = w.wClient->mapTo(&w, kWell.topLeft());
    const QPixmap pm = w.screen()->grabWindow(w.winId(), pAt.x(), pAt.y(), kWell.width(), kWell.height());
    return pm.toImage().convertToFormat(QImage::Format_RGB32);
}

// The board cells whose pixels differ: how many pixels, and the colours
// each picture has there.
QStringList differingCells(const QImage& aScreen, const QImage& aExpected)
{
    QStringList a;
    for (int r = kRows; r >= 1; --r)
        for (int c = 1; c <= kColumns; ++c) {
            int nPixels = 0;
            QStringList aShown, aMeant;
            for (int y = (kRows - r) * kCell; y < (kRows - r + 1) * kCell; ++y)
                for (int x = (c - 1) * kCell; x < c * kCell; ++x) {
                    const QRgb nShown = aScreen.pixel(x, y);
                    const QRgb nMeant = aExpected.pixel(x, y);
                    if (nShown == nMeant)
                        continue;
                    ++nPixels;
                    if (!aShown.contains(colourName(nShown)))
                        aShown << colourName(nShown);
                    if (!aMeant.contains(colourName(nMeant)))
                        aMeant << colourName(nMeant);
                }
            if (nPixels > 0)
                a << QStringLiteral("(%1,%2) %3 pixels %4 where %5 belongs")
                         .arg(c)
                         .arg(r)
                         .arg(nPixels)
                         .arg(aShown.join(QLatin1Char('/')), aMeant.join(QLatin1Char('/')));
        }
    return a;
}

// Counts the key presses that reach the window, whatever becomes of them.
class KeyCounter : public QObject {
public:
    int nPresses = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress)
            ++nPresses;
        return QObject::eventFilter(o, e);
    }
};

class Marker : public QObject {
public:
    bool bSeen = false;

protected:
    void customEvent(QEvent*) override { bSeen = true; }
};

// Lets every repaint asked so far reach the X server. A repaint request is
// an event posted at low priority to the window; a marker posted after it at
// the same priority arrives once it has been painted and flushed. A paint
// may ask for more, so this goes round twice.
bool settle()
{
    for (int i = 0; i < 2; ++i) {
        Marker m;
        QCoreApplication::postEvent(&m, new QEvent(QEvent::User), Qt::LowEventPriority);
        const QDeadlineTimer tLimit(5000);
        while (!m.bSeen && !tLimit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!m.bSeen)
            return false;
    }
    return true;
}

} // namespace

class TestTurnMove : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void turnThenMove_data();
    void turnThenMove();

private:
    QTemporaryDir dPictures {QDir::temp().filePath(QStringLiteral("tst_turnmove-XXXXXX"))};
    int nSaved = 0;
};

void TestTurnMove::initTestCase()
{
    game::applyLook();
    QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
    QVERIFY2(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("version")}) == 0,
             "xdotool is missing: run tools/setup.sh");
    QVERIFY(dPictures.isValid());
}

void TestTurnMove::cleanupTestCase()
{
    if (nSaved > 0)
        qInfo("The pictures of the failed tries are kept in %s", qPrintable(dPictures.path()));
}

void TestTurnMove::turnThenMove_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("delay"); // milliseconds between the key events
    QTest::addColumn<int>("tries"); // the piece types take turns, 1 to 7
    // Back to back, both keys reach the program before it paints: it is busy
    // while they are typed, as on a loaded machine. With 1 ms between them it
    // runs its event loop meanwhile, as it usually does.
    // clang-format off
    QTest::newRow("Up Left, back to back")             << QStringList {"Up", "Left"} << 0 << 50;
    QTest::newRow("Up Left, 1 ms apart")               << QStringList {"Up", "Left"} << 1 << 50;
    QTest::newRow("Up Left Left, back to back")        << QStringList {"Up", "Left", "Left"} << 0 << 50;
    QTest::newRow("Up Left Left, 1 ms apart")          << QStringList {"Up", "Left", "Left"} << 1 << 50;
    QTest::newRow("Up Right, back to back")            << QStringList {"Up", "Right"} << 0 << 14;
    QTest::newRow("Up Right, 1 ms apart")              << QStringList {"Up", "Right"} << 1 << 14;
    QTest::newRow("Up Right Right Right, back to back") << QStringList {"Up", "Right", "Right", "Right"} << 0 << 14;
    QTest::newRow("Up Right Right Right, 1 ms apart")  << QStringList {"Up", "Right", "Right", "Right"} << 1 << 14;
    QTest::newRow("Up Up Up Right, back to back")      << QStringList {"Up", "Up", "Up", "Right"} << 0 << 14;
    QTest::newRow("Up Up Up Right, 1 ms apart")        << QStringList {"Up", "Up", "Up", "Right"} << 1 << 14;
    // clang-format on
}

void TestTurnMove::turnThenMove()
{
    QFETCH(QStringList, keys);
    QFETCH(int, delay);
    QFETCH(int, tries);
    const int nTurns = static_cast<int>(keys.count(QStringLiteral("Up")));
    const int nShift = static_cast<int>(keys.count(QStringLiteral("Right")) - keys.count(QStringLiteral("Left")));

    fixture::Game g;
    game::Form1& w = *g;
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    KeyCounter kc;
    w.windowHandle()->installEventFilter(&kc);

    QStringList aFailed;
    for (int i = 0; i < tries; ++i) {
        const int nType = 1 + i % 7;
        const QString cTry = QStringLiteral("try %1, type %2").arg(i + 1).arg(nType);

        // A new game whose first piece is of this type, at its entry place;
        // gravity runs but does not fire, so the piece moves by the keys alone.
        platform::ScriptedRandom rnd = platform::ScriptedRandom::ofTypes({nType});
        util::setRandomSource(&rnd);
        w.mnuFileNewGame_Click();
        w.cmdStart_Click();
        util::setRandomSource(&g.rnd);
        w.Timer1.setInterval(24 * 3600 * 1000);
        QCOMPARE(fixture::runState(w), QString("Running"));
        QCOMPARE(int(w.nObj), nType);
        // The whole well painted afresh: every try starts from a true picture.
        w.wClient->update();
        QVERIFY(settle());
        QVERIFY2(screenWell(w) == expectedWell(w), qPrintable(cTry + ": the well is wrong before the keys"));

        const int nBefore = kc.nPresses;
        const QStringList aArgs = QStringList {"key", "--delay", QString::number(delay)} + keys;
        if (delay == 0) {
            QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), aArgs), 0);
        } else {
            QProcess pType;
            pType.start(QStringLiteral("xdotool"), aArgs);
            QVERIFY(pType.waitForStarted(5000));
            const QDeadlineTimer tLimit(5000);
            while (pType.state() != QProcess::NotRunning && !tLimit.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            QCOMPARE(pType.exitStatus(), QProcess::NormalExit);
            QCOMPARE(pType.exitCode(), 0);
        }
        QTRY_COMPARE_WITH_TIMEOUT(kc.nPresses - nBefore, keys.size(), 5000);
        QVERIFY(settle());

        int nForm = 1;
        for (int n = 0; n < nTurns; ++n)
            nForm = fixture::formAfterTurn(nType, nForm);
        QCOMPARE(int(w.nObjForm), nForm);
        QCOMPARE(int(w.nLR), nShift);

        const QImage aExpected = expectedWell(w);
        QImage aScreen = screenWell(w);
        if (aScreen != aExpected) {
            // A trace stays for good, as no repaint comes for it; a late
            // repaint would have reached the screen by now.
            QTest::qWait(100);
            QVERIFY(settle());
            aScreen = screenWell(w);
        }
        if (aScreen == aExpected)
            continue;

        QString cFailed = QStringLiteral("%1, form %2 at column %3, row %4: %5")
                              .arg(cTry)
                              .arg(w.nObjForm)
                              .arg(w.nLR + 5)
                              .arg(w.nUD + w.nUDc)
                              .arg(differingCells(aScreen, aExpected).join(QStringLiteral(", ")));
        // The first few failures keep their pictures.
        if (nSaved < 20) {
            const QString cBase = dPictures.filePath(
                QStringLiteral("%1-%2-try%3").arg(keys.join(QString()), delay ? "1ms" : "0ms").arg(i + 1));
            aScreen.save(cBase + QStringLiteral("-screen.png"));
            aExpected.save(cBase + QStringLiteral("-expected.png"));
            dPictures.setAutoRemove(false);
            ++nSaved;
            cFailed += QStringLiteral("; pictures %1-screen.png and -expected.png").arg(cBase);
        }
        aFailed << cFailed;
    }
    if (!aFailed.isEmpty())
        QFAIL(qPrintable(QStringLiteral("%1 of %2 tries of %3 (%4 ms between the keys) left a trace:\n  %5")
                             .arg(aFailed.size())
                             .arg(tries)
                             .arg(keys.join(QLatin1Char(' ')))
                             .arg(delay)
                             .arg(aFailed.join(QStringLiteral("\n  ")))));
}

QTEST_MAIN(TestTurnMove)
#include "tst_turnmove.moc"
