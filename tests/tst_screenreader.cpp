// SPDX-License-Identifier: MIT
// The real program read over the desktop's accessibility bus, as a screen
// reader reads it: a display of its own (xvfb-run), a private session bus
// (dbus-run-session) with the accessibility bus it starts, and an AT-SPI
// client (screenreader.py) that finds the game, presses START twice, opens
// the high-score window and reports what it was given.
//
// The run has its own process group, so nothing it started outlives it.
#include "sessionrun.h"

#include <QJsonArray>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kRunMs = 60000; // the whole run; it takes about a second

struct Run {
    bool bDisplay = true; // false when no display server could be started
    QString cError;       // why the run gave no report
    QJsonObject oReport;
};

Run runReader(const QString& cProgram, const QString& cConfig)
{
    QProcessEnvironment env = fixture::sessionEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), cConfig);
    const QString cReport = QDir(cConfig).filePath(QStringLiteral("report.json"));
    const fixture::SessionRun s = fixture::runSession(
        QStringLiteral("xvfb-run"),
        {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 800x600x24"),
         QStringLiteral("dbus-run-session"), QStringLiteral("--"), QStringLiteral("/usr/bin/python3"),
         QStringLiteral("-W"), QStringLiteral("ignore"), QStringLiteral(KQ_READER), cProgram, cReport},
        env, cConfig, cReport, kRunMs);
    Run r {s.bStarted, s.cError, s.oReport};
    if (s.cOutput.contains(QLatin1String("Xvfb failed to start"))) {
        r.bDisplay = false;
        r.cError = s.cOutput.trimmed();
    }
    return r;
}

struct Seen {
    QString cRole, cName;
    bool bShowing;
};

void flatten(const QJsonObject& o, QList<Seen>& a)
{
    a.append({o[QLatin1String("role")].toString(), o[QLatin1String("name")].toString(),
              o[QLatin1String("showing")].toBool()});
    for (const QJsonValue& c : o[QLatin1String("children")].toArray())
        flatten(c.toObject(), a);
}

QStringList labels(const QList<Seen>& a)
{
    QStringList c;
    for (const Seen& s : a)
        if (s.cRole == QLatin1String("label"))
            c << s.cName;
    return c;
}

QStringList strings(const QJsonValue& v)
{
    QStringList c;
    for (const QJsonValue& s : v.toArray())
        c << s.toString();
    return c;
}

} // namespace

class TestScreenReader : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readOverTheBus_data();
    void readOverTheBus();
};

void TestScreenReader::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        QSKIP("no display server can be started here: xvfb-run or Xvfb is missing (tools/setup.sh installs xvfb)");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty(),
             "dbus-run-session is missing (tools/setup.sh installs dbus)");
    QVERIFY2(QFile::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")),
             "at-spi-bus-launcher is missing (tools/setup.sh installs at-spi2-core)");
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), QStringLiteral("import gi; gi.require_version('Atspi', '2.0'); "
                                                   "from gi.repository import Atspi")});
    QVERIFY2(py.waitForFinished(30000) && py.exitStatus() == QProcess::NormalExit && py.exitCode() == 0,
             "the AT-SPI client library for /usr/bin/python3 is missing (tools/setup.sh installs python3-pyatspi "
             "and gir1.2-atspi-2.0)");
}

void TestScreenReader::readOverTheBus_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("rows");

    // The stored table: a name with "&", a blank score and a score of 0.
    QTest::newRow("kelvarin: a 0 score shows blank")
        << QStringLiteral(KQ_KELVARIN)
        << QStringList {"1. A&B, 25243", "2. Oru, no score", "3. Iba, 7200", "4. Dorn, no score"};
    QTest::newRow("kelvarin-1.2: a 0 score shows as 0")
        << QStringLiteral(KQ_KELVARIN12)
        << QStringList {"1. A&B, 25243", "2. Oru, no score", "3. Iba, 7200", "4. Dorn, 0"};
}

void TestScreenReader::readOverTheBus()
{
    QFETCH(QString, program);
    QFETCH(QStringList, rows);

    QTemporaryDir dConfig;
    QVERIFY(dConfig.isValid());
    {
        QSettings s(dConfig.filePath(QStringLiteral("Kelvarin_QX1.conf")), QSettings::IniFormat);
        s.setValue(QStringLiteral("Startup/First"), QStringLiteral("No"));
        const QStringList aNames {"A&B", "Oru", "Iba", "Dorn"};
        const QStringList aScores {"25243", "", "7200", "0"};
        for (int k = 1; k <= 4; ++k) {
            s.setValue(QStringLiteral("List/N%1").arg(k), aNames[k - 1]);
            s.setValue(QStringLiteral("List/S%1").arg(k), aScores[k - 1]);
        }
    }

    Run r = runReader(program, dConfig.path());
    // Another test may take the display number xvfb-run chose in the moment
    // between its choice and the server's start: one more try.
    if (!r.bDisplay && r.cError.contains(QLatin1String("Xvfb failed to start")))
        r = runReader(program, dConfig.path());
    if (!r.bDisplay)
        QSKIP(qPrintable(QStringLiteral("no display server could be started: ") + r.cError));
    QVERIFY2(r.cError.isEmpty(), qPrintable(r.cError));
    const QJsonObject& o = r.oReport;
    QVERIFY2(strings(o[QLatin1String("problems")]).isEmpty(),
             qPrintable(strings(o[QLatin1String("problems")]).join(QLatin1String("; "))));

    // The keys belong to the well, and the tools find it focused.
    QVERIFY(o[QLatin1String("wellFocused")].toBool());
    // START and PAUSE, as the screen reader is told them: one notification
    // each, with what happened.
    QCOMPARE(strings(o[QLatin1String("heard")]), (QStringList {"Game started at level 0", "Game paused"}));

    QList<Seen> aTable;
    flatten(o[QLatin1String("table")].toObject(), aTable);
    QCOMPARE(labels(aTable), rows + QStringList {"HIGH SCORES"});
    QCOMPARE(o[QLatin1String("table")].toObject()[QLatin1String("description")].toString(), QString("4 entries"));

    // Nothing unnamed, hidden or oddly spaced, in the main window as first
    // shown and in the table window; menu bars name themselves by their role.
    QList<Seen> aAll;
    flatten(o[QLatin1String("main")].toObject(), aAll);
    aAll += aTable;
    for (const Seen& s : aAll) {
        QVERIFY2(s.bShowing, qPrintable(QStringLiteral("not showing: %1 %2").arg(s.cRole, s.cName)));
        QVERIFY2(!s.cName.isEmpty() || s.cRole == QLatin1String("menu bar"),
                 qPrintable(QStringLiteral("unnamed %1").arg(s.cRole)));
        QVERIFY2(s.cName == s.cName.simplified(), qPrintable(QStringLiteral("odd spacing: \"%1\"").arg(s.cName)));
    }
}

QTEST_MAIN(TestScreenReader)
#include "tst_screenreader.moc"
