// SPDX-License-Identifier: MIT
// The real program played under the real Orca screen reader, and what Orca
// says checked from its debug log. orca.py runs the session: a display of
// its own with a window manager, the accessibility bus, speech-dispatcher
// with espeak-ng into libao's null driver, Orca, then the game, played with
// real keys. It runs in a PID namespace of its own (Orca will not start
// while another Orca of the same user runs) and on a private session bus;
// the whole run leads a process group that goes when the run ends.
#include "sessionrun.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// The whole run; it takes about ten seconds, each of its waits is bounded
// and together they stay within this.
constexpr int kRunMs = 300000;

fixture::SessionRun runSession(const QString& cProgram, const QString& cWork)
{
    // A PID namespace needs root, or a user namespace in which the run is.
    QStringList aArgs;
    if (::geteuid() != 0)
        aArgs << QStringLiteral("--user") << QStringLiteral("--map-root-user");
    const QString cReport = QDir(cWork).filePath(QStringLiteral("report.json"));
    aArgs << QStringLiteral("--pid") << QStringLiteral("--fork") << QStringLiteral("--mount-proc")
          << QStringLiteral("dbus-run-session") << QStringLiteral("--") << QStringLiteral("/usr/bin/python3")
          << QStringLiteral("-W") << QStringLiteral("ignore") << QStringLiteral(KQ_ORCA_SESSION) << cProgram << cWork
          << cReport;
    return fixture::runSession(QStringLiteral("unshare"), aArgs, fixture::sessionEnvironment(), cWork, cReport, kRunMs);
}

QStringList strings(const QJsonValue& v)
{
    QStringList c;
    for (const QJsonValue& s : v.toArray())
        c << s.toString();
    return c;
}

bool hasProgram(const char* c)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(c)).isEmpty();
}

} // namespace

class TestOrca : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void spokenByOrca_data();
    void spokenByOrca();
};

void TestOrca::initTestCase()
{
    // Everything here is installed by tools/setup.sh.
    for (const char* c :
         {"Xvfb", "openbox", "orca", "speech-dispatcher", "xdotool", "import", "unshare", "dbus-run-session"})
        QVERIFY2(hasProgram(c), qPrintable(QStringLiteral("%1 is missing: run tools/setup.sh").arg(c)));
    for (const char* c : {"/usr/libexec/at-spi-bus-launcher", "/usr/lib/speech-dispatcher-modules/sd_espeak-ng",
                          "/etc/speech-dispatcher/speechd.conf"})
        QVERIFY2(QFile::exists(QString::fromLatin1(c)),
                 qPrintable(QStringLiteral("%1 is missing: run tools/setup.sh").arg(c)));
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), QStringLiteral("import gi; gi.require_version('Atspi', '2.0'); "
                                                   "from gi.repository import Atspi; import speechd")});
    QVERIFY2(py.waitForFinished(30000) && py.exitStatus() == QProcess::NormalExit && py.exitCode() == 0,
             "the AT-SPI or speech client library for /usr/bin/python3 is missing: run tools/setup.sh");
}

void TestOrca::spokenByOrca_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("kelvarin") << QStringLiteral(KQ_KELVARIN);
    QTest::newRow("kelvarin-1.2") << QStringLiteral(KQ_KELVARIN12);
}

void TestOrca::spokenByOrca()
{
    QFETCH(QString, program);

    // An empty table, so that any score enters it, and the name it offers.
    QTemporaryDir dWork;
    QVERIFY(dWork.isValid());
    {
        QSettings s(dWork.filePath(QStringLiteral("config/Kelvarin_QX1.conf")), QSettings::IniFormat);
        s.setValue(QStringLiteral("Startup/First"), QStringLiteral("No"));
        s.setValue(QStringLiteral("Startup/Level"), QStringLiteral("0"));
        s.setValue(QStringLiteral("Startup/Name"), QStringLiteral("Tester"));
        for (int k = 1; k <= 4; ++k) {
            s.setValue(QStringLiteral("List/N%1").arg(k), QString());
            s.setValue(QStringLiteral("List/S%1").arg(k), QString());
        }
    }

    // A failed run keeps its folder: Orca's whole log, the player's moves
    // and every server's output are there.
    dWork.setAutoRemove(false);
    const fixture::SessionRun r = runSession(program, dWork.path());
    QVERIFY2(r.cError.isEmpty(), qPrintable(r.cError + QStringLiteral(" (files in ") + dWork.path() + ')'));
    const QStringList aSpoken = strings(r.oReport[QLatin1String("spoken")]);
    const QStringList aProblems = strings(r.oReport[QLatin1String("problems")]);
    const QString cHeard = QStringLiteral("\nOrca said:\n  ") + aSpoken.join(QLatin1String("\n  "))
                           + QStringLiteral("\n(files in ") + dWork.path() + ')';
    QVERIFY2(aProblems.isEmpty(), qPrintable(aProblems.join(QLatin1String("; ")) + cHeard));
    qInfo("the session took %.1f s", r.oReport[QLatin1String("seconds")].toDouble());

    // What Orca says, in this order, with anything between: Orca adds what
    // it echoes of the keys, and the windows' other objects as they gain
    // the focus. A game announcement reads "notification ...".
    const QStringList aExpected {
        "Well canvas\\.", // the well has the focus at start
        "notification Game started at level 0\\.",
        "notification Game paused\\.",
        "notification Game continued\\.",
        "notification [1-4] rows? cleared, [0-9]+ points(, level [0-9]+)?\\.",
        "notification Game over, final score (?<score>[1-9][0-9]*)\\.",
        "Kelvarin QX dialog You made the high score list! Please enter your name:",
        "Your name text\\.",
        "Tester selected\\.", // the offered name, whole and all selected
        "notification New high score, rank 1\\.",
        "High Scores dialog 1\\. Tester, (?<entered>[0-9]+) 2\\. No entry 3\\. No entry 4\\. No entry\\.",
        "notification New game: press START\\.",
    };
    qsizetype i = 0;
    QString cScore;
    for (const QString& cExpected : aExpected) {
        const QRegularExpression re(QLatin1Char('^') + cExpected + QLatin1Char('$'));
        QRegularExpressionMatch m;
        while (i < aSpoken.size() && !(m = re.match(aSpoken.at(i))).hasMatch())
            ++i;
        QVERIFY2(i < aSpoken.size(), qPrintable(QStringLiteral("not said, or not in order: ") + cExpected + cHeard));
        if (m.hasCaptured(QStringLiteral("score")))
            cScore = m.captured(QStringLiteral("score"));
        if (m.hasCaptured(QStringLiteral("entered")))
            QCOMPARE(m.captured(QStringLiteral("entered")), cScore);
        ++i;
    }
    dWork.setAutoRemove(true);
}

QTEST_MAIN(TestOrca)
#include "tst_orca.moc"
