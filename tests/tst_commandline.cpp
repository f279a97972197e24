// SPDX-License-Identifier: MIT
// The two programs' command line, run as a player runs them: --help and
// --version answer without a display, a wrong option or an argument is refused
// with the usage, Qt's own options reach Qt, and a display that cannot be
// opened is named in one line instead of Qt's abort.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void answers_data();
    void answers();

private:
    QTemporaryDir dConfig;
    QString cDeadDisplay; // an X display number no server holds
};

void TestCommandLine::initTestCase()
{
    QVERIFY(dConfig.isValid());
    // Servers started by others (xvfb-run -a) count up from 99; a server
    // holds a lock file and a socket under its number.
    for (int n = 4000; cDeadDisplay.isEmpty() && n < 4100; ++n)
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))
            && !QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            cDeadDisplay = QStringLiteral(":%1").arg(n);
    QVERIFY(!cDeadDisplay.isEmpty());
}

void TestCommandLine::answers_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("display"); // "none": no display at all; "dead": DISPLAY names a dead one; "offscreen"
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("onError");      // the answer is on standard error; the other channel stays empty
    QTest::addColumn<QString>("firstLine"); // @ is the dead display's name
    QTest::addColumn<QString>("alsoLine");  // another whole line of the answer, or empty; @@ is the settings folder

    const struct {
        const char* cProgram;
        const char* cVersion;
    } aPrograms[] = {{KQ_KELVARIN, "1.2.1"}, {KQ_KELVARIN12, "1.2"}};
    for (const auto& p : aPrograms) {
        const QString cPath = QString::fromLatin1(p.cProgram);
        const QString cName = QFileInfo(cPath).fileName();
        const QString cUsage = QStringLiteral("Usage: %1 [options]").arg(cName);
        auto row = [&](const char* cWhat) -> QTestData& {
            return QTest::addRow("%s: %s", qPrintable(cName), cWhat) << cPath;
        };

        row("--help needs no display") << QStringList {QStringLiteral("--help")} << "none" << 0 << false << cUsage
                                       << QStringLiteral("  @@/Kelvarin_QX1.conf");
        row("-h is --help") << QStringList {QStringLiteral("-h")} << "none" << 0 << false << cUsage << QString();
        row("--version needs no display") << QStringList {QStringLiteral("--version")} << "none" << 0 << false
                                          << cName + QLatin1Char(' ') + QLatin1String(p.cVersion) << QString();
        row("Qt's option with its value before --version")
            << QStringList {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--version")}
            << "none" << 0 << false << cName + QLatin1Char(' ') + QLatin1String(p.cVersion) << QString();
        row("an unknown option is refused with the usage")
            << QStringList {QStringLiteral("--frobnicate")} << "none" << 2 << true
            << cName + QStringLiteral(": unknown option 'frobnicate'") << cUsage;
        row("Qt's option without its value is refused")
            << QStringList {QStringLiteral("-platform")} << "none" << 2 << true
            << cName + QStringLiteral(": missing value after '-platform'") << cUsage;
        row("an argument is refused") << QStringList {QStringLiteral("well")} << "none" << 2 << true
                                      << cName + QStringLiteral(": unexpected argument 'well'") << cUsage;
        row("a dead display") << QStringList() << "dead" << 1 << true
                              << cName + QStringLiteral(": cannot open the X display \"@\"") << QString();
        row("no display at all") << QStringList() << "none" << 1 << true
                                 << cName + QStringLiteral(": cannot open an X display (DISPLAY is unset)")
                                 << QString();
        row("-platform and -display reach Qt over the environment")
            << QStringList {QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("-display"),
                            QStringLiteral("@")}
            << "offscreen" << 1 << true << cName + QStringLiteral(": cannot open the X display \"@\"") << QString();
    }
}

void TestCommandLine::answers()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, display);
    QFETCH(int, status);
    QFETCH(bool, onError);
    QFETCH(QString, firstLine);
    QFETCH(QString, alsoLine);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* c : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "QT_DEBUG_PLUGINS"})
        env.remove(QString::fromLatin1(c));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dConfig.path());
    if (display == QLatin1String("dead"))
        env.insert(QStringLiteral("DISPLAY"), cDeadDisplay);
    else if (display == QLatin1String("offscreen"))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (QString& c : arguments)
        c.replace(QLatin1Char('@'), cDeadDisplay);

    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    // A program that took the arguments for a game would still be running.
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        QFAIL("the program did not end by itself");
    }
    const QString cOut = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QString cErr = QString::fromLocal8Bit(p.readAllStandardError());
    const QString cAll = QStringLiteral("standard output:\n%1\nstandard error:\n%2").arg(cOut, cErr);
    QVERIFY2(p.exitStatus() == QProcess::NormalExit, qPrintable(cAll));
    QVERIFY2(p.exitCode() == status, qPrintable(QStringLiteral("exit status %1\n").arg(p.exitCode()) + cAll));

    const QStringList aLines = (onError ? cErr : cOut).split(QLatin1Char('\n'));
    QVERIFY2((onError ? cOut : cErr).isEmpty(), qPrintable(cAll));
    QCOMPARE(aLines.first(), firstLine.replace(QLatin1Char('@'), cDeadDisplay));
    if (status == 1) // one line, the newline ending it, and nothing more
        QVERIFY2(aLines.size() == 2 && aLines.last().isEmpty(), qPrintable(cAll));
    if (!alsoLine.isEmpty())
        QVERIFY2(aLines.contains(alsoLine.replace(QLatin1String("@@"), dConfig.path())), qPrintable(cAll));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
