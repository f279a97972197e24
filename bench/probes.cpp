// SPDX-License-Identifier: MIT
// The floors: the least Qt needs for each job the game does, measured the
// same way as the game. Nothing here links the game.
//
//   kq_probe timer MS TICKS [SERIES]  a precise timer in a process with a shown window;
//                                     restarted every SERIES ticks when given
//   kq_probe ktimer MS TICKS [SERIES] a kernel timer read in a loop, in a process with a shown window
//   kq_probe cpu SECONDS [WAY]        a 5 ms timer moving a four-square sprite by 28 px
//   kq_probe steps STEPS [WAY]        the same, counting pixels (and instructions) per step
//   kq_probe keys PRESSES             key press to the painted frame of the moved sprite
//
// WAY is how the sprite is shown: transparent, a widget drawn anew at every
// move like the game's sprites; opaque (the default), a widget that paints its
// box silver and that Qt moves by copying its pixels; drawn, no widget at all,
// the client repainting the union of the old and new rectangles.
//   kq_probe idle SECONDS             processor time of the minimal window doing nothing
//   kq_probe startup [texts]          a minimal main window (run with libkq_firstframe.so preloaded);
//                                     with texts, the game's first-frame texts on it in stock widgets
//   kq_probe launch PROGRAM ARGS...   stamps KQ_T0 and runs the program in this process
#include "benchcommon.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>

#include <sys/timerfd.h>
#include <unistd.h>

namespace {

constexpr int kCell = 28;
const QColor kSilver {0xC0, 0xC0, 0xC0};

// The window's client: silver, like the game's.
class Client final : public QWidget {
public:
    Client()
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(486, 505);
        setFocusPolicy(Qt::StrongFocus);
    }
    std::function<void(QKeyEvent*)> fKey;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.fillRect(event->rect(), kSilver);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (fKey)
            fKey(event);
    }
};

// The picture of one cell, drawn once: light grey with a black outline.
const QPixmap& cellPicture(qreal dRatio)
{
    static QPixmap pm;
    if (pm.isNull() || pm.devicePixelRatio() != dRatio) {
        pm = QPixmap(qRound(kCell * dRatio), qRound(kCell * dRatio));
        pm.setDevicePixelRatio(dRatio);
        pm.fill(Qt::black);
        QPainter c(&pm);
        c.fillRect(QRectF(1, 1, kCell - 2, kCell - 2), QColor(0xE0, 0xE0, 0xE0));
    }
    return pm;
}

// The four squares of a T in a box of three by three cells, from the top-left
// corner of the box.
void drawPiece(QPainter& p, QPoint at, qreal dRatio)
{
    for (const QPoint& c : {QPoint(0, 0), QPoint(1, 0), QPoint(2, 0), QPoint(1, 1)})
        p.drawPixmap(at + c * kCell, cellPicture(dRatio));
}

// A piece as a widget of three by three cells, its cells blitted from the
// cached picture. Opaque (it paints its box silver around the squares), it is
// moved by Qt as a copy of its pixels, so that only the strip it uncovers is
// repainted. Transparent, it is drawn anew at every move over the union of
// its old and new rectangles repainted by its parent.
class Sprite final : public QWidget {
public:
    Sprite(QWidget* parent, bool bOpaque)
        : QWidget(parent)
        , bOpaque(bOpaque)
    {
        setAttribute(Qt::WA_OpaquePaintEvent, bOpaque);
        resize(3 * kCell, 3 * kCell);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        if (bOpaque)
            p.fillRect(event->rect(), kSilver);
        drawPiece(p, QPoint(0, 0), devicePixelRatioF());
    }

private:
    bool bOpaque;
};

// The well without a sprite widget: the client draws the piece itself and a
// move repaints the union of the piece's old and new rectangles.
class DrawnWell final : public QWidget {
public:
    DrawnWell()
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(486, 505);
    }
    QPoint pPiece;
    void movePiece(QPoint to)
    {
        const QRect rOld(pPiece, QSize(3 * kCell, 3 * kCell));
        pPiece = to;
        update(rOld.united(QRect(pPiece, rOld.size())));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.fillRect(event->rect(), kSilver);
        drawPiece(p, pPiece, devicePixelRatioF());
    }
};

// Runs fn once the window has painted and the loop has been quiet a moment.
void whenShown(bench::Watch& watch, QWidget& w, std::function<void()> fn)
{
    w.show();
    auto* t = new QTimer(&w);
    t->start(20);
    QObject::connect(t, &QTimer::timeout, t, [&watch, t, fn] {
        if (watch.dPainted == 0)
            return;
        t->stop();
        watch.take();
        QTimer::singleShot(100, fn);
    });
}

int runTimer(int nMs, int nTicks, int nSeries)
{
    bench::Watch watch;
    Client w;
    QTimer t;
    t.setTimerType(Qt::PreciseTimer);
    bench::Ticks ticks(nMs);
    int n = 0;
    QObject::connect(&t, &QTimer::timeout, [&] {
        ticks.add(watch.dTimerEventMs);
        ++n;
        if (n >= nTicks) {
            ticks.print("timer");
            qApp->quit();
        } else if (nSeries > 0 && n % nSeries == 0) {
            ticks.newSeries();
            t.start(nMs);
        }
    });
    whenShown(watch, w, [&] { t.start(nMs); });
    return qApp->exec();
}

// The least the system offers: a kernel timer (timerfd) with a period of the
// interval, read in a loop that does nothing else, in a process with a shown
// window. Every SERIES ticks it is started again, as a restarted game timer is.
int runKernelTimer(int nMs, int nTicks, int nSeries)
{
    bench::Watch watch;
    Client w;
    whenShown(watch, w, [&] {
        const int fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
        if (fd < 0) {
            std::perror("timerfd_create");
            qApp->exit(1);
            return;
        }
        const auto arm = [&] {
            itimerspec its {};
            its.it_interval.tv_sec = nMs / 1000;
            its.it_interval.tv_nsec = static_cast<long>(nMs % 1000) * 1000000;
            its.it_value = its.it_interval;
            ::timerfd_settime(fd, 0, &its, nullptr);
        };
        bench::Ticks ticks(nMs);
        arm();
        for (int n = 1; n <= nTicks; ++n) {
            std::uint64_t nExpired = 0;
            if (::read(fd, &nExpired, sizeof nExpired) != static_cast<ssize_t>(sizeof nExpired))
                break;
            ticks.add(bench::nowMs());
            if (nSeries > 0 && n % nSeries == 0 && n < nTicks) {
                ticks.newSeries();
                arm();
            }
        }
        ::close(fd);
        ticks.print("timer");
        qApp->quit();
    });
    return qApp->exec();
}

// How the probe's piece is shown: an opaque sprite widget (moved by a copy of
// its pixels), a transparent one (drawn anew), or drawn by the client itself.
enum class Way { Opaque, Transparent, Drawn };

Way wayOf(const char* c)
{
    const QByteArray b(c ? c : "opaque");
    return b == "transparent" ? Way::Transparent : b == "drawn" ? Way::Drawn : Way::Opaque;
}

// The well probe: a client with the piece, moved down a cell per tick and
// back to the top after 15 cells.
struct Well {
    Client w;
    DrawnWell d;
    Sprite* s = nullptr;
    QTimer t;
    int nRow = 0;
    explicit Well(Way way)
    {
        if (way != Way::Drawn) {
            s = new Sprite(&w, way == Way::Opaque);
            s->move(5 * kCell, 0);
        }
        t.setTimerType(Qt::PreciseTimer);
    }
    QWidget& window() { return s ? static_cast<QWidget&>(w) : d; }
    QPoint pos() const { return s ? s->pos() : d.pPiece; }
    void moveTo(QPoint p)
    {
        if (s)
            s->move(p);
        else
            d.movePiece(p);
    }
    // One tick's fall; then, at the bottom, the return to the top.
    void fall()
    {
        ++nRow;
        moveTo(pos() + QPoint(0, kCell));
    }
    bool atBottom() const { return nRow == 15; }
    void toTop()
    {
        nRow = 0;
        moveTo(QPoint(5 * kCell, 0));
    }
};

int runCpu(double dSeconds, Way way)
{
    bench::Watch watch;
    Well well(way);
    bench::CpuShare cpu;
    QObject::connect(&well.t, &QTimer::timeout, [&] {
        well.fall();
        if (well.atBottom())
            well.toTop();
    });
    whenShown(watch, well.window(), [&] {
        well.t.start(5);
        cpu.measure(1000, dSeconds, "cpu.pct");
    });
    return qApp->exec();
}

int runSteps(int nSteps, Way way)
{
    bench::Watch watch;
    bench::Steps steps(watch);
    Well well(way);
    QObject::connect(&well.t, &QTimer::timeout, [&] {
        well.fall();
        // The return to the top is not counted: the period that holds it and
        // its repaint is left out, as the game's harness leaves out a new
        // piece's entry.
        const bool bLift = well.atBottom();
        steps.boundary(!bLift);
        if (bLift)
            well.toTop();
        if (steps.counted() >= nSteps) {
            steps.finish();
            steps.print("steps");
            qApp->quit();
        }
    });
    whenShown(watch, well.window(), [&] { well.t.start(5); });
    return qApp->exec();
}

int runKeys(int nPresses)
{
    bench::Watch watch;
    Well well(Way::Transparent);
    well.s->move(5 * kCell, 5 * kCell);
    well.w.fKey = [&](QKeyEvent* e) {
        well.s->move(well.s->pos() + QPoint(e->key() == Qt::Key_Left ? -kCell : kCell, 0));
    };
    bench::KeyPresses keys(watch, &well.w, nPresses);
    whenShown(watch, well.w, [&] {
        well.w.activateWindow();
        well.w.setFocus();
        keys.start();
    });
    return qApp->exec();
}

int runIdle(double dSeconds)
{
    bench::Watch watch;
    Client w;
    bench::CpuShare cpu;
    whenShown(watch, w, [&] {
        cpu.measure(0, dSeconds, "idle.pct", [] { bench::out("idle.timers", bench::registeredTimers()); });
    });
    return qApp->exec();
}

// The heavy face the game's texts are set in: the first installed family of
// the game's list, bold as black, at a size in points.
QFont heavyFace(double dPoints)
{
    static const QString cFamily = [] {
        const QStringList aInstalled = QFontDatabase::families();
        for (const char* c : {"Arial Black", "Inter Black", "Inter", "Liberation Sans"})
            if (aInstalled.contains(QString::fromLatin1(c), Qt::CaseInsensitive))
                return QString::fromLatin1(c);
        return QString();
    }();
    QFont f;
    f.setFamilies({cFamily});
    f.setWeight(QFont::Black);
    f.setPointSizeF(dPoints);
    return f;
}

// The texts of the game's first frame, each where the game shows it, in
// stock labels and a stock push button. A size of 0 x 0 means the label's
// own size.
struct FirstText {
    const char* cText;
    double dPoints;
    QRect rPlace;
    Qt::Alignment align;
    bool bWrap;
};
const FirstText kFirstTexts[] = {
    {"Kelvarin QX", 26.25, {39, 76, 0, 0}, Qt::AlignLeft | Qt::AlignTop, false},
    {"Use the arrow keys to move and rotate pieces", 12.75, {45, 395, 247, 89}, Qt::AlignHCenter | Qt::AlignTop, true},
    {"SCORE", 14.25, {354, 20, 98, 37}, Qt::AlignCenter, false},
    {"LEVEL", 14.25, {339, 119, 128, 30}, Qt::AlignCenter, false},
    {"LINES", 14.25, {339, 212, 128, 30}, Qt::AlignCenter, false},
    {"0", 18, {343, 59, 115, 39}, Qt::AlignRight | Qt::AlignVCenter, false},
    {"0", 18, {355, 148, 97, 32}, Qt::AlignCenter, false},
    {"0", 18, {335, 241, 138, 32}, Qt::AlignCenter, false},
};

// The minimal main window: a menu bar and a silver client; with bTexts, the
// first frame's texts on it as well.
int runStartup(bool bTexts)
{
    QMainWindow w;
    for (const char* c : {"&File", "&View", "&Options", "&Help"})
        w.menuBar()->addMenu(QString::fromLatin1(c));
    auto* c = new QWidget;
    c->setFixedSize(486, 505);
    c->setAutoFillBackground(true);
    QPalette pal = c->palette();
    pal.setColor(QPalette::Window, kSilver);
    c->setPalette(pal);
    if (bTexts) {
        for (const FirstText& t : kFirstTexts) {
            auto* l = new QLabel(QString::fromLatin1(t.cText), c);
            l->setTextFormat(Qt::PlainText);
            l->setFont(heavyFace(t.dPoints));
            l->setAlignment(t.align);
            l->setWordWrap(t.bWrap);
            if (t.rPlace.isEmpty()) {
                l->move(t.rPlace.topLeft());
                l->adjustSize();
            } else {
                l->setGeometry(t.rPlace);
            }
        }
        auto* b = new QPushButton(QStringLiteral("&START"), c);
        b->setFont(heavyFace(9.75));
        b->setGeometry(340, 303, 128, 34);
    }
    w.setCentralWidget(c);
    w.show();
    return qApp->exec();
}

constexpr const char* kUsage =
    "timer|ktimer MS TICKS [SERIES] | cpu S | steps N | keys N | idle S | startup [texts] | launch PROGRAM...";

// Stamps the moment and runs the program in this process, before any Qt.
int launch(int argc, char* argv[])
{
    if (argc < 3)
        return bench::usage("kq_probe", kUsage);
    setenv("KQ_T0", QByteArray::number(static_cast<qlonglong>(bench::nowNs())).constData(), 1);
    execvp(argv[2], argv + 2);
    std::perror("kq_probe launch");
    return 127;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "launch") == 0)
        return launch(argc, argv);
    using bench::Args;
    return bench::runMode(
        argc, argv,
        {
            {"timer", [](const Args& a) { return runTimer(a.count(2, 5), a.count(3, 200), a.count(4, 0)); }},
            {"ktimer", [](const Args& a) { return runKernelTimer(a.count(2, 5), a.count(3, 200), a.count(4, 0)); }},
            {"cpu", [](const Args& a) { return runCpu(a.number(2, 5), wayOf(a.word(3))); }},
            {"steps", [](const Args& a) { return runSteps(a.count(2, 200), wayOf(a.word(3))); }},
            {"keys", [](const Args& a) { return runKeys(a.count(2, 100)); }},
            {"idle", [](const Args& a) { return runIdle(a.number(2, 3)); }},
            {"startup", [](const Args& a) { return runStartup(a.word(2) && std::strcmp(a.word(2), "texts") == 0); }},
        },
        "kq_probe", kUsage);
}
