// SPDX-License-Identifier: MIT
// Renders the main window in its states and the four small windows to PNG
// files, for the README and the metainfo. A scripted game is played through
// the window's own handlers, offscreen, so the pictures show the real code.
//
//   screenshots <folder> [1.2]
// The script checks each step it relies on, and stops with a message rather
// than write a picture of a game that went differently. With "1.2" the main
// window is the earlier build's. On a real display (QT_QPA_PLATFORM set to
// another platform) each picture is what the screen shows of the window, so
// that runs under different desktop settings can be compared pixel for pixel.
#include "game/form1.h"
#include "game/run.h"
#include "platform/keys.h"
#include "platform/random.h"
#include "scores/frmabout.h"
#include "scores/frmlevel.h"
#include "scores/frmscore.h"
#include "scores/frmscorename.h"
#include "scores/util.h"
#include "store/memorystore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

namespace vk = platform::vk;

[[noreturn]] void fail(const char* cWhat)
{
    std::fprintf(stderr, "screenshots: the scripted game went differently: %s\n", cWhat);
    std::exit(1);
}

void expect(bool bOk, const char* cWhat)
{
    if (!bOk)
        fail(cWhat);
}

// Pictures are written with a palette of at most 256 colours. The windows
// hold few colours besides the anti-aliased edges of text, so the most used
// ones are kept and any others take their nearest kept neighbour.
QImage paletted(const QImage& src)
{
    const QImage img = src.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> hCount;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            ++hCount[line[x]];
    }
    QList<QRgb> aColours = hCount.keys();
    std::sort(aColours.begin(), aColours.end(), [&](QRgb a, QRgb b) {
        return hCount.value(a) != hCount.value(b) ? hCount.value(a) > hCount.value(b) : a < b;
    });
    if (aColours.size() > 256)
        aColours.resize(256);

    QHash<QRgb, int> hIndex;
    for (int i = 0; i < aColours.size(); ++i)
        hIndex.insert(aColours.at(i), i);
    auto nearest = [&](QRgb c) {
        int nBest = 0;
        int nBestDist = INT_MAX;
        for (int i = 0; i < aColours.size(); ++i) {
            const int dr = qRed(c) - qRed(aColours.at(i));
            const int dg = qGreen(c) - qGreen(aColours.at(i));
            const int db = qBlue(c) - qBlue(aColours.at(i));
            const int d = dr * dr + dg * dg + db * db;
            if (d < nBestDist) {
                nBestDist = d;
                nBest = i;
            }
        }
        return nBest;
    };

    QImage out(img.size(), QImage::Format_Indexed8);
    out.setColorTable(QList<QRgb>(aColours.begin(), aColours.end()));
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        uchar* dst = out.scanLine(y);
        for (int x = 0; x < img.width(); ++x) {
            auto it = hIndex.constFind(line[x]);
            if (it == hIndex.constEnd())
                it = hIndex.insert(line[x], nearest(line[x]));
            dst[x] = static_cast<uchar>(*it);
        }
    }
    return out;
}

class Shots {
public:
    explicit Shots(const QString& cFolder)
        : dOut(cFolder)
        , bScreen(QGuiApplication::platformName() != QLatin1String("offscreen"))
    {
        // On a screen the text cursor blinks; held still, it is the same in
        // every picture of a window.
        if (bScreen)
            QApplication::setCursorFlashTime(0);
    }

    void save(QWidget& w, const char* cName)
    {
        const QString cFile = dOut.filePath(QString::fromLatin1(cName) + QStringLiteral(".png"));
        if (!paletted(bScreen ? fromScreen(w) : w.grab().toImage()).save(cFile, "PNG", 9)) {
            std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(cFile));
            std::exit(1);
        }
        std::printf("%s\n", qPrintable(cFile));
    }

private:
    // What the screen shows of the window, once it is shown, has the
    // keyboard and is painted in full: the grab reads the display server's
    // copy of the window.
    static QImage fromScreen(QWidget& w)
    {
        QElapsedTimer t;
        t.start();
        while (!(w.windowHandle() && w.windowHandle()->isExposed()) && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        expect(w.windowHandle() && w.windowHandle()->isExposed(), "a window never showed");
        if (!w.isActiveWindow())
            w.activateWindow();
        while (!w.isActiveWindow() && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        expect(w.isActiveWindow(), "a window never had the keyboard");
        w.repaint();
        return w.screen()->grabWindow(w.winId()).toImage();
    }

    QDir dOut;
    bool bScreen;
};

// Plays the falling piece the way a player would: turns it into a form,
// moves it to an anchor column and lets gravity take it down until it locks.
class Player {
public:
    explicit Player(game::Form1& w)
        : w(w)
    {}

    void turnTo(int nForm)
    {
        for (int i = 0; i < 4 && w.nObjForm != nForm; ++i)
            w.Form_KeyDown(vk::kUp);
        expect(w.nObjForm == nForm, "a piece would not turn into its form");
    }

    void moveTo(int nColumn)
    {
        while (w.nLR + 5 != nColumn) {
            const auto nBefore = w.nLR;
            w.Form_KeyDown(w.nLR + 5 < nColumn ? vk::kRight : vk::kLeft);
            expect(w.nLR != nBefore, "a piece would not move to its column");
        }
    }

    // Gravity ticks until the next tick would lock the piece.
    void fall(int nRows = 99)
    {
        for (int i = 0; i < nRows && canFall(); ++i)
            w.Timer1_Timer();
    }

    // Falls, locks, and lets any full rows blink away.
    void drop()
    {
        fall();
        w.Timer1_Timer();
        while (w.TimeFlash.isEnabled())
            w.TimeFlash_Timer();
    }

    void place(int nType, int nForm, int nColumn)
    {
        expect(w.nObj == nType, "the pieces came in another order");
        turnTo(nForm);
        moveTo(nColumn);
        drop();
    }

private:
    // The test that oDown makes before it moves the piece down.
    bool canFall() const
    {
        const int nRow = w.nUD + w.nUDc;
        return nRow > 1 && w.GridP(w.nLR, static_cast<std::int16_t>(nRow - 1), w.nObjForm);
    }

    game::Form1& w;
};

// The pieces in the order the scripted game draws them; the list repeats.
const std::vector<int> kPieces {
    1, 1, 2,                // a first row
    2, 2, 4, 4, 3, 7,       // a stack with the first column left open
    1,                      // the straight piece that clears two rows
    6,                      // the piece falling when the game is paused
    3, 5, 2, 7, 4, 6, 1, 5, // and on until the well is full
};

// A player with a table of three old scores and one low enough to beat.
void seedStore(store::MemoryStore& store)
{
    const QString cApp = QStringLiteral("Kelvarin_QX1");
    const QString cStartup = QStringLiteral("Startup");
    const QString cList = QStringLiteral("List");
    store.write(cApp, cStartup, QStringLiteral("First"), QStringLiteral("No"));
    store.write(cApp, cStartup, QStringLiteral("Level"), QStringLiteral("0"));
    store.write(cApp, cStartup, QStringLiteral("Flash"), QStringLiteral("True"));
    store.write(cApp, cStartup, QStringLiteral("Pre"), QStringLiteral("True"));
    store.write(cApp, cStartup, QStringLiteral("Name"), QStringLiteral("Robin"));
    const char* aNames[] = {"Vesk", "Oru", "Iba", "Dorn"};
    const char* aPoints[] = {"25243", "10370", "7200", "120"};
    for (int k = 1; k <= 4; ++k) {
        store.write(cApp, cList, QStringLiteral("N%1").arg(k), QString::fromLatin1(aNames[k - 1]));
        store.write(cApp, cList, QStringLiteral("S%1").arg(k), QString::fromLatin1(aPoints[k - 1]));
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList aArgs = QCoreApplication::arguments();
    if (aArgs.size() < 2 || aArgs.size() > 3 || (aArgs.size() == 3 && aArgs.at(2) != QLatin1String("1.2"))) {
        std::fprintf(stderr, "usage: screenshots <folder> [1.2]\n");
        return 2;
    }
    const game::Build& build = aArgs.size() == 3 ? game::kBuild12 : game::kBuild121;
    const QString cFolder = QCoreApplication::arguments().at(1);
    if (!QDir().mkpath(cFolder)) {
        std::fprintf(stderr, "screenshots: cannot make %s\n", qPrintable(cFolder));
        return 1;
    }
    game::applyLook();
    Shots shots(cFolder);

    platform::ScriptedRandom rnd = platform::ScriptedRandom::ofTypes(kPieces);
    util::setRandomSource(&rnd);
    store::MemoryStore store;
    seedStore(store);
    game::Form1 w(build, store);
    w.show();
    shots.save(w, "welcome");

    Player player(w);
    w.cmdStart_Click();
    player.place(1, 1, 2);
    player.place(1, 1, 6);
    player.place(2, 1, 9);
    expect(w.nLines == 1, "the first row did not clear");

    player.place(2, 1, 7);
    player.place(2, 1, 9);
    player.place(4, 2, 6);
    player.place(4, 3, 3);
    player.place(3, 3, 4);
    player.place(7, 1, 8);
    // The straight piece on its way down, turned upright over the open column.
    expect(w.nObj == 1, "the straight piece did not come");
    player.fall(4);
    player.turnTo(2);
    player.moveTo(1);
    shots.save(w, "playing");

    player.fall();
    w.Timer1_Timer();
    expect(w.TimeFlash.isEnabled() && w.nMAS == 2, "two rows did not fill");
    w.TimeFlash_Timer();
    shots.save(w, "clearing-rows");
    while (w.TimeFlash.isEnabled())
        w.TimeFlash_Timer();
    expect(w.nLines == 3, "the two rows did not clear");

    player.moveTo(7);
    player.fall(6);
    w.cmdStart_Click();
    expect(!w.Timer1.isEnabled(), "the game did not pause");
    shots.save(w, "paused");
    w.cmdStart_Click();

    // The rest of the game: pieces dropped left and right until one finds
    // its place taken.
    const int aColumns[] = {3, 8, 5, 2, 7, 9, 4, 6};
    for (int i = 0; !w.timeEnd.isEnabled(); ++i) {
        expect(i < 200, "the well never filled");
        player.moveTo(aColumns[i % 8]);
        player.drop();
    }
    for (int i = 0; i < 9; ++i)
        w.timeEnd_Timer();
    shots.save(w, "curtain");
    while (w.nEndTick < 40)
        w.timeEnd_Timer();
    shots.save(w, "game-over");

    // The last tick offers the score; the name entry is modal, so it is
    // pictured and closed from inside its own event loop.
    bool bNameShown = false;
    QTimer::singleShot(0, &app, [&] {
        if (auto* d = qobject_cast<scores::frmScoreName*>(QApplication::activeModalWidget())) {
            bNameShown = true;
            shots.save(*d, "name-entry");
            d->accept();
        }
    });
    w.timeEnd_Timer();
    expect(bNameShown, "the final score was not offered to the table");
    expect(w.scoreWindow() != nullptr && w.scoreWindow()->isVisible(), "the table did not show");
    shots.save(*w.scoreWindow(), "high-scores");

    // The earlier build's table, which has no button to clear it.
    scores::frmScore wScore12(false, false, nullptr);
    wScore12.show();
    shots.save(wScore12, "high-scores-1.2");

    scores::frmLevel wLevel(&w);
    wLevel.show();
    shots.save(wLevel, "starting-level");

    scores::frmAbout wAbout(&w);
    wAbout.show();
    shots.save(wAbout, "about");

    util::setRandomSource(nullptr);
    return 0;
}
