// SPDX-License-Identifier: MIT
// The programs on Wayland, with a real compositor (weston, headless) on a
// socket of the test's own in a private runtime folder: the game starts on
// Wayland even where an X display is named too, shows its window, stays up
// and ends by SIGTERM as under X. Where it cannot start, its one line names
// the real cause: a compositor that is gone, a Wayland plugin that is not
// installed, a platform that does not exist. Every process the test starts
// is in a process group of its own and ended by its id.
#include "childprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using fixture::Child;

// A headless compositor on a socket of the runtime folder its environment
// names. It starts clients of its own (the shell's panel, an on-screen
// keyboard) that may outlive it; the test takes them in as their reaper, so
// that they are ended by their ids and waited for too.
class Weston {
public:
    Weston(const QProcessEnvironment& env, const QString& cSocket, const QString& cConfig)
    {
        QFile f(cConfig);
        if (f.open(QIODevice::WriteOnly))
            f.write("[input-method]\npath=\n");
        f.close();
        pWeston = std::make_unique<Child>(
            QStringLiteral("weston"),
            QStringList {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--use-pixman"),
                         QStringLiteral("--config=") + cConfig, QStringLiteral("--debug"),
                         QStringLiteral("--idle-time=0"), QStringLiteral("--width=1024"),
                         QStringLiteral("--height=768"), QStringLiteral("--socket=") + cSocket},
            env);
        const QString cPath = env.value(QStringLiteral("XDG_RUNTIME_DIR")) + QLatin1Char('/') + cSocket;
        QElapsedTimer t;
        t.start();
        while (pWeston->running() && !QFileInfo::exists(cPath) && t.elapsed() < 20000)
            QTest::qWait(20);
        bUp = QFileInfo::exists(cPath);
    }
    ~Weston() { end(); }

    bool up() const { return bUp; }

    void end()
    {
        if (!pWeston->running())
            return;
        QList<pid_t> aClients;
        QFile f(QStringLiteral("/proc/%1/task/%1/children").arg(pWeston->p.processId()));
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& c : f.readAll().split(' '))
                if (const int n = c.trimmed().toInt(); n > 0)
                    aClients << static_cast<pid_t>(n);
        pWeston->signal(SIGTERM);
        pWeston->finished(20000);
        for (pid_t n : aClients) {
            ::kill(n, SIGTERM);
            QElapsedTimer t;
            t.start();
            while (::waitpid(n, nullptr, WNOHANG) == 0 && t.elapsed() < 10000)
                QTest::qWait(20);
        }
    }

private:
    std::unique_ptr<Child> pWeston;
    bool bUp = false;
};

bool mapsWaylandPlugin(qint64 nPid)
{
    QFile f(QStringLiteral("/proc/%1/maps").arg(nPid));
    return f.open(QIODevice::ReadOnly) && f.readAll().contains("libqwayland");
}

} // namespace

class TestWayland : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void startsOnWaylandAndEndsBySignal();
    void messagesNameTheCause_data();
    void messagesNameTheCause();

private:
    // The environment of a Wayland session with the test's runtime folder
    // and settings; DISPLAY names an X display that no server holds.
    QProcessEnvironment sessionEnvironment() const;
    // How many pixels of the compositor's screen are the game's silver.
    int silverOnScreen();
    // The program in a folder of its own whose qt.conf gives Qt a plugin
    // folder with the X platform alone, as where qt6-wayland is missing.
    QString programWithoutWaylandPlugin();

    QTemporaryDir dRuntime, dWork;
    QString cSocket, cDeadDisplay;
    std::unique_ptr<Weston> weston;
};

void TestWayland::initTestCase()
{
    QVERIFY(dRuntime.isValid() && dWork.isValid());
    QVERIFY(QFile::setPermissions(dRuntime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    for (int n = 4000 + getpid() % 1000; cDeadDisplay.isEmpty() && n < 6000; ++n)
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))
            && !QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            cDeadDisplay = QStringLiteral(":%1").arg(n);
    cSocket = QStringLiteral("kq-wayland-%1").arg(getpid());
    // Clients that weston leaves behind come to the test, which waits for them.
    QVERIFY(::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0);
    weston = std::make_unique<Weston>(sessionEnvironment(), cSocket, dWork.filePath(QStringLiteral("weston.ini")));
    QVERIFY2(weston->up(), "weston did not start: run tools/setup.sh");
    QVERIFY2(QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath)
                               + QStringLiteral("/platforms/libqwayland-generic.so")),
             "qt6-wayland is missing: run tools/setup.sh");
}

void TestWayland::cleanupTestCase()
{
    if (weston)
        weston->end();
}

QProcessEnvironment TestWayland::sessionEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* c : {"QT_QPA_PLATFORM", "QT_QPA_PLATFORMTHEME", "QT_DEBUG_PLUGINS", "XDG_CURRENT_DESKTOP",
                          "QT_PLUGIN_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH"})
        env.remove(QString::fromLatin1(c));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dRuntime.path());
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), cSocket);
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("DISPLAY"), cDeadDisplay);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dWork.filePath(QStringLiteral("config")));
    return env;
}

int TestWayland::silverOnScreen()
{
    QTemporaryDir dShot(dWork.filePath(QStringLiteral("shot-XXXXXX")));
    Child shooter(QStringLiteral("weston-screenshooter"), {}, sessionEnvironment(), dShot.path());
    if (!shooter.finished(20000))
        return -1;
    const QStringList aFiles = QDir(dShot.path()).entryList({QStringLiteral("*.png")});
    if (aFiles.isEmpty())
        return -1;
    const QImage img = QImage(QDir(dShot.path()).filePath(aFiles.first())).convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) == qRgb(0xC0, 0xC0, 0xC0);
    return n;
}

void TestWayland::startsOnWaylandAndEndsBySignal()
{
    const int nBefore = silverOnScreen();
    QVERIFY2(nBefore >= 0, "weston-screenshooter took no picture");

    Child game(QStringLiteral(KQ_KELVARIN), {}, sessionEnvironment());
    QVERIFY(game.running());
    // On Wayland, though DISPLAY is set: the X display it names is dead.
    QTRY_VERIFY_WITH_TIMEOUT(mapsWaylandPlugin(game.p.processId()), 20000);
    // The well shows: some hundred thousand pixels of silver more.
    int nSilver = 0;
    QElapsedTimer t;
    t.start();
    while (game.running() && (nSilver = silverOnScreen()) < nBefore + 50000 && t.elapsed() < 20000)
        QTest::qWait(100);
    QVERIFY2(nSilver >= nBefore + 50000,
             qPrintable(QStringLiteral("the window did not show: %1 silver pixels, %2 before; the program said: %3")
                            .arg(nSilver)
                            .arg(nBefore)
                            .arg(QString::fromLocal8Bit(game.p.readAllStandardError()))));
    // It stays up, then ends in order on SIGTERM.
    QVERIFY(!game.finished(1000));
    game.signal(SIGTERM);
    QVERIFY(game.finished(20000));
    QCOMPARE(game.p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.p.exitCode(), 128 + SIGTERM);
}

QString TestWayland::programWithoutWaylandPlugin()
{
    const QDir d(dWork.filePath(QStringLiteral("no-wayland")));
    const QString cProgram = d.filePath(QStringLiteral("kelvarin"));
    if (QFileInfo::exists(cProgram))
        return cProgram;
    if (!d.mkpath(QStringLiteral("plugins/platforms")) || !QFile::copy(QStringLiteral(KQ_KELVARIN), cProgram))
        return {};
    QFile::link(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/libqxcb.so"),
                d.filePath(QStringLiteral("plugins/platforms/libqxcb.so")));
    QFile conf(d.filePath(QStringLiteral("qt.conf")));
    if (!conf.open(QIODevice::WriteOnly))
        return {};
    conf.write("[Paths]\nPlugins=" + d.filePath(QStringLiteral("plugins")).toLocal8Bit() + "\n");
    return cProgram;
}

void TestWayland::messagesNameTheCause_data()
{
    QTest::addColumn<QString>("program"); // "no wayland": the copy whose Qt finds no Wayland plugin
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform");    // QT_QPA_PLATFORM, or empty for Qt's own choice
    QTest::addColumn<bool>("compositorGone"); // WAYLAND_DISPLAY names a compositor that has ended
    QTest::addColumn<QString>("line");        // @ is the dead X display, % the Wayland socket

    const QString k = QStringLiteral(KQ_KELVARIN);
    const QString k12 = QStringLiteral(KQ_KELVARIN12);
    QTest::newRow("compositor gone: Wayland, then X") << k << QStringList() << QString() << true
                                                      << "kelvarin: cannot open the Wayland display \"%\" or the "
                                                         "X display \"@\"";
    QTest::newRow("compositor gone, Wayland asked for") << k12 << QStringList() << QStringLiteral("wayland") << true
                                                        << "kelvarin-1.2: cannot open the Wayland display \"%\"";
    QTest::newRow("plugin missing, Wayland asked for")
        << "no wayland" << QStringList() << QStringLiteral("wayland") << false
        << "kelvarin: the Wayland platform plugin is not installed (package qt6-wayland)";
    QTest::newRow("plugin missing: Wayland, then X")
        << "no wayland" << QStringList() << QString() << false
        << "kelvarin: the Wayland platform plugin is not installed (package qt6-wayland); cannot open the X "
           "display \"@\"";
    QTest::newRow("-platform bogus") << k << QStringList {QStringLiteral("-platform"), QStringLiteral("bogus")}
                                     << QString() << false << "kelvarin: unknown platform \"bogus\" (installed: ";
    QTest::newRow("QT_QPA_PLATFORM bogus, missing plugin not listed")
        << "no wayland" << QStringList() << QStringLiteral("bogus") << false
        << "kelvarin: unknown platform \"bogus\" (installed: xcb)";
}

void TestWayland::messagesNameTheCause()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    QFETCH(bool, compositorGone);
    QFETCH(QString, line);

    QProcessEnvironment env = sessionEnvironment();
    if (!platform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    QString cWayland = cSocket;
    if (compositorGone) {
        // A compositor of the row's own, ended before the game starts.
        static int nGone = 0;
        cWayland = QStringLiteral("%1-gone-%2").arg(cSocket).arg(++nGone);
        Weston w(env, cWayland, dWork.filePath(QStringLiteral("weston.ini")));
        QVERIFY2(w.up(), "weston did not start");
        w.end();
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), cWayland);
    }
    if (program == QLatin1String("no wayland"))
        program = programWithoutWaylandPlugin();
    QVERIFY(!program.isEmpty());

    Child game(program, arguments, env);
    if (!game.finished(20000))
        QFAIL("the program did not end by itself");
    const QString cErr = QString::fromLocal8Bit(game.p.readAllStandardError());
    QCOMPARE(game.p.exitStatus(), QProcess::NormalExit);
    QVERIFY2(game.p.exitCode() == 1, qPrintable(QStringLiteral("exit status %1: %2").arg(game.p.exitCode()).arg(cErr)));
    // One line, ended by a newline, and nothing more.
    QVERIFY2(cErr.count(QLatin1Char('\n')) == 1 && cErr.endsWith(QLatin1Char('\n')), qPrintable(cErr));
    line.replace(QLatin1Char('@'), cDeadDisplay).replace(QLatin1Char('%'), cWayland);
    if (line.endsWith(QLatin1String("(installed: "))) {
        // Every platform Qt has, Wayland and X among them.
        QVERIFY2(cErr.startsWith(line) && cErr.contains(QLatin1String("wayland")) && cErr.contains(QLatin1String("xcb"))
                     && cErr.endsWith(QLatin1String(")\n")),
                 qPrintable(cErr));
    } else {
        QCOMPARE(cErr.chopped(1), line);
    }
}

QTEST_GUILESS_MAIN(TestWayland)
#include "tst_wayland.moc"
