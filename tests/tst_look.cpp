// SPDX-License-Identifier: MIT
// The game looks the same on every desktop. On an X server of the test's own,
// the scripted game of the screenshots (every state of the main window and
// every small window, in both builds) and the real programs' welcome frame
// are pictured as the screen shows them, under the platform themes, palettes
// and styles that desktops set, and compared pixel for pixel with the
// pictures taken with no theme at all. A palette, font or theme change while
// the game runs leaves the next frame as it was. Every process the test
// starts is in a process group of its own and ended by its id.
#include "game/form1.h"
#include "game/run.h"
#include "scores/frmlevel.h"
#include "store/memorystore.h"

#include "childprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <csignal>
#include <map>
#include <unistd.h>

namespace {

using fixture::Child;

// The desktop settings a player may have: what each sets in the environment.
// The configuration of qt6ct is a dark palette and large serif fonts.
struct Desktop {
    const char* cName;
    QList<std::pair<const char*, const char*>> aVars;
};
const Desktop kDesktops[] = {
    {"gtk3 theme, Adwaita dark", {{"QT_QPA_PLATFORMTHEME", "gtk3"}, {"GTK_THEME", "Adwaita:dark"}}},
    {"GNOME's own theme choice, dark",
     {{"XDG_CURRENT_DESKTOP", "GNOME"}, {"XDG_SESSION_DESKTOP", "gnome"}, {"GTK_THEME", "Adwaita:dark"}}},
    {"qt6ct, a dark palette", {{"QT_QPA_PLATFORMTHEME", "qt6ct"}}},
    {"style Adwaita-Dark", {{"QT_STYLE_OVERRIDE", "Adwaita-Dark"}}},
    {"style Windows", {{"QT_STYLE_OVERRIDE", "Windows"}}},
};

const char* kQt6ctConf = R"([Appearance]
color_scheme_path=/usr/share/qt6ct/colors/darker.conf
custom_palette=true
icon_theme=Adwaita
style=Fusion

[Fonts]
fixed="DejaVu Sans Mono,14,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"
general="DejaVu Serif,14,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"
)";

// How many pixels differ; a picture of another size differs everywhere.
qsizetype differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return std::max(a.width() * a.height(), b.width() * b.height());
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qsizetype n = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c)
            n += x.pixel(c, r) != y.pixel(c, r);
    return n;
}

} // namespace

class TestLook : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void scriptedGameLooksTheSame_data();
    void scriptedGameLooksTheSame();
    void programLooksTheSame_data();
    void programLooksTheSame();
    void liveChangesLeaveTheFrame();

private:
    // The environment of a desktop (nullptr: none at all) on the test's X
    // server, with a configuration folder of its own.
    QProcessEnvironment desktopEnvironment(const char* cDesktop, const QString& cConfig) const;
    // The screenshots of the scripted game under a desktop, by file name.
    std::map<QString, QImage> scriptedShots(const char* cDesktop, const QString& cBuild);
    // The real program's welcome frame as the screen shows it: the first
    // picture that equals cLike, or, with none given, the first one that
    // stays the same for a while; a null picture if none did in time.
    QImage programFrame(Child& game, const QString& cTitle, const QImage& cLike);

    std::unique_ptr<Child> xServer;
    QString cDisplay;
    QTemporaryDir dWork;
    std::map<QString, std::map<QString, QImage>> mPlainShots;
    std::map<QString, QImage> mPlainFrames;
};

void TestLook::initTestCase()
{
    QVERIFY(dWork.isValid());
    xServer = std::make_unique<Child>(QStringLiteral("Xvfb"),
                                      QStringList {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                   QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                                   QStringLiteral("-screen"), QStringLiteral("0"),
                                                   QStringLiteral("1024x768x24")},
                                      QProcessEnvironment::systemEnvironment());
    QVERIFY2(xServer->p.waitForStarted(10000), "Xvfb is missing: run tools/setup.sh");
    QByteArray cNumber;
    while (!cNumber.contains('\n') && xServer->p.waitForReadyRead(10000))
        cNumber += xServer->p.readAllStandardOutput();
    QVERIFY2(!cNumber.trimmed().isEmpty(), "Xvfb named no display");
    cDisplay = QLatin1Char(':') + QString::fromLatin1(cNumber.trimmed());
    for (const char* c : {"/usr/share/qt6ct/colors/darker.conf"})
        QVERIFY2(QFile::exists(QString::fromLatin1(c)), "qt6ct is missing: run tools/setup.sh");
}

void TestLook::cleanupTestCase()
{
    if (xServer) {
        xServer->signal(SIGTERM);
        xServer->finished(10000);
    }
}

QProcessEnvironment TestLook::desktopEnvironment(const char* cDesktop, const QString& cConfig) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* c :
         {"QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION",
          "GTK_THEME", "KDE_FULL_SESSION", "WAYLAND_DISPLAY", "QT_SCALE_FACTOR", "QT_FONT_DPI"})
        env.remove(QString::fromLatin1(c));
    env.insert(QStringLiteral("DISPLAY"), cDisplay);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), cConfig);
    QDir().mkpath(cConfig + QStringLiteral("/qt6ct"));
    QFile f(cConfig + QStringLiteral("/qt6ct/qt6ct.conf"));
    if (f.open(QIODevice::WriteOnly))
        f.write(kQt6ctConf);
    if (cDesktop == nullptr)
        return env;
    for (const Desktop& d : kDesktops)
        if (qstrcmp(d.cName, cDesktop) == 0)
            for (const auto& [cVar, cValue] : d.aVars)
                env.insert(QString::fromLatin1(cVar), QString::fromLatin1(cValue));
    return env;
}

std::map<QString, QImage> TestLook::scriptedShots(const char* cDesktop, const QString& cBuild)
{
    static int nRun = 0;
    const QString cRun = dWork.filePath(QStringLiteral("shots-%1").arg(++nRun));
    QStringList aArgs {cRun + QStringLiteral("/pictures")};
    if (cBuild == QLatin1String("1.2"))
        aArgs << cBuild;
    Child shots(QStringLiteral(KQ_SCREENSHOTS), aArgs, desktopEnvironment(cDesktop, cRun + QStringLiteral("/config")));
    std::map<QString, QImage> m;
    if (!shots.finished(60000) || shots.p.exitStatus() != QProcess::NormalExit || shots.p.exitCode() != 0) {
        qWarning("%s", shots.p.readAllStandardError().constData());
        return m;
    }
    const QDir d(cRun + QStringLiteral("/pictures"));
    for (const QString& cFile : d.entryList({QStringLiteral("*.png")}))
        m[cFile] = QImage(d.filePath(cFile));
    return m;
}

void TestLook::scriptedGameLooksTheSame_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("build");
    for (const Desktop& d : kDesktops)
        for (const char* cBuild : {"1.2.1", "1.2"})
            QTest::addRow("%s, build %s", d.cName, cBuild)
                << QString::fromLatin1(d.cName) << QString::fromLatin1(cBuild);
}

void TestLook::scriptedGameLooksTheSame()
{
    QFETCH(QString, desktop);
    QFETCH(QString, build);
    if (!mPlainShots.count(build))
        mPlainShots[build] = scriptedShots(nullptr, build);
    const std::map<QString, QImage>& mPlain = mPlainShots[build];
    // The welcome frame, a game being played, rows clearing, the pause, the
    // curtain and the end, the name entry, both tables, the level and about.
    QCOMPARE(mPlain.size(), std::size_t(11));

    const std::map<QString, QImage> mShots = scriptedShots(desktop.toLatin1().constData(), build);
    QCOMPARE(mShots.size(), mPlain.size());
    for (const auto& [cFile, img] : mPlain) {
        const qsizetype n = differing(img, mShots.at(cFile));
        if (n != 0) {
            mShots.at(cFile).save(QDir::temp().filePath(QStringLiteral("tst_look-") + cFile));
            QFAIL(qPrintable(QStringLiteral("%1: %2 pixels differ from the picture without a theme (saved as %3)")
                                 .arg(cFile)
                                 .arg(n)
                                 .arg(QDir::temp().filePath(QStringLiteral("tst_look-") + cFile))));
        }
    }
}

QImage TestLook::programFrame(Child& game, const QString& cTitle, const QImage& cLike)
{
    // The window, once it is shown.
    Child search(
        QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
         QLatin1Char('^') + QString(cTitle).replace(QLatin1Char('.'), QLatin1String("\\.")) + QLatin1Char('$')},
        desktopEnvironment(nullptr, dWork.filePath(QStringLiteral("search"))));
    if (!search.finished(20000))
        return {};
    const QString cWindow = QString::fromLatin1(search.p.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0);
    if (cWindow.isEmpty())
        return {};

    QImage imgLast;
    int nSame = 0;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000 && game.p.state() == QProcess::Running) {
        Child grab(QStringLiteral("import"), {QStringLiteral("-window"), cWindow, QStringLiteral("png:-")},
                   desktopEnvironment(nullptr, dWork.filePath(QStringLiteral("grab"))));
        if (!grab.finished(10000))
            return {};
        const QImage img = QImage::fromData(grab.p.readAllStandardOutput(), "PNG");
        if (!cLike.isNull() && !img.isNull() && differing(img, cLike) == 0)
            return img;
        nSame = !img.isNull() && img == imgLast ? nSame + 1 : 0;
        if (cLike.isNull() && nSame == 3)
            return img;
        imgLast = img;
        QTest::qWait(100);
    }
    return cLike.isNull() ? QImage() : imgLast;
}

void TestLook::programLooksTheSame_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("title");
    for (const Desktop& d : kDesktops) {
        QTest::addRow("%s, kelvarin", d.cName)
            << QString::fromLatin1(d.cName) << QStringLiteral(KQ_KELVARIN) << QStringLiteral("Kelvarin QX v1.2.1");
        QTest::addRow("%s, kelvarin-1.2", d.cName)
            << QString::fromLatin1(d.cName) << QStringLiteral(KQ_KELVARIN12) << QStringLiteral("Kelvarin QX v1.2");
    }
}

void TestLook::programLooksTheSame()
{
    QFETCH(QString, desktop);
    QFETCH(QString, program);
    QFETCH(QString, title);

    static int nRun = 0;
    if (!mPlainFrames.count(program)) {
        Child game(program, {}, desktopEnvironment(nullptr, dWork.filePath(QStringLiteral("game-%1").arg(++nRun))));
        mPlainFrames[program] = programFrame(game, title, QImage());
        QVERIFY2(!mPlainFrames[program].isNull(), "the program without a theme showed no steady window");
        game.signal(SIGTERM);
        QVERIFY(game.finished(20000));
    }

    Child game(
        program, {},
        desktopEnvironment(desktop.toLatin1().constData(), dWork.filePath(QStringLiteral("game-%1").arg(++nRun))));
    const QImage img = programFrame(game, title, mPlainFrames[program]);
    QVERIFY2(!img.isNull(), qPrintable(QStringLiteral("no window showed; the program said: ")
                                       + QString::fromLocal8Bit(game.p.readAllStandardError())));
    const qsizetype n = differing(img, mPlainFrames[program]);
    if (n != 0) {
        img.save(QDir::temp().filePath(QStringLiteral("tst_look-welcome.png")));
        QFAIL(
            qPrintable(QStringLiteral("%1 pixels of the welcome frame differ from the frame without a theme").arg(n)));
    }
    // It ends as under any desktop.
    game.signal(SIGTERM);
    QVERIFY(game.finished(20000));
    QCOMPARE(game.p.exitCode(), 128 + SIGTERM);
}

void TestLook::liveChangesLeaveTheFrame()
{
    // The desktop turning dark while a game runs, as Qt hears of it: a new
    // palette and font for the application and for labels, and a theme
    // change sent to each window.
    game::applyLook();
    store::MemoryStore store;
    game::Form1 w(game::kBuild121, store);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    scores::frmLevel wLevel(&w);
    wLevel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wLevel));
    w.cmdStart_Click();
    auto frame = [](QWidget& wShown) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return wShown.screen()->grabWindow(wShown.winId()).toImage();
    };
    const QImage imgMain = frame(w);
    const QImage imgLevel = frame(wLevel);

    QPalette pDark(QColor(0xF0, 0xF0, 0xF0), QColor(0x30, 0x30, 0x30));
    QApplication::setPalette(pDark);
    QApplication::setPalette(pDark, "QLabel");
    QApplication::setPalette(pDark, "QAbstractButton");
    QApplication::setFont(QFont(QStringLiteral("DejaVu Serif"), 14));
    QApplication::setFont(QFont(QStringLiteral("DejaVu Serif"), 14), "QMenuBar");
    for (QWindow* win : QGuiApplication::topLevelWindows()) {
        QEvent e(QEvent::ThemeChange);
        QCoreApplication::sendEvent(win, &e);
    }
    QCOMPARE(differing(frame(w), imgMain), qsizetype(0));
    QCOMPARE(differing(frame(wLevel), imgLevel), qsizetype(0));
    const auto* lbl = w.findChild<QLabel*>(QStringLiteral("lblScore"));
    QVERIFY(lbl);
    QCOMPARE(lbl->palette().color(QPalette::WindowText), QColor(Qt::black));
}

QTEST_MAIN(TestLook)
#include "tst_look.moc"
