// SPDX-License-Identifier: MIT
// A run of a script that brings up a desktop of its own (a display, the
// session and accessibility buses, whatever else it needs), plays the game
// there and writes what it found as one JSON object to a report file. The run
// leads a session of its own: when it ends, or outlives its time, its whole
// process group is killed, so nothing it started outlives the test.
#pragma once

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <csignal>
#include <unistd.h>

namespace fixture {

struct SessionRun {
    bool bStarted = false; // false when the command could not be started
    QString cOutput;       // the end of what the run printed, both streams
    QString cError;        // why the run gave no report; empty when it gave one
    QJsonObject oReport;
};

// This test's environment without its buses and its display, so that the
// run and the game inside it can reach only the run's own. The scripts'
// compiled modules are not written beside them into the source tree.
inline QProcessEnvironment sessionEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* c : {"DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(c));
    env.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    return env;
}

// Runs cProgram with aArgs for at most nRunMs. Its output goes to
// cWork/session.out, which a failed run keeps for reading; the report is
// cReport, removed first so that an old one is never read as new.
inline SessionRun runSession(const QString& cProgram, const QStringList& aArgs, const QProcessEnvironment& env,
                             const QString& cWork, const QString& cReport, int nRunMs)
{
    const QString cOut = QDir(cWork).filePath(QStringLiteral("session.out"));
    QFile::remove(cReport);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setChildProcessModifier([] { ::setsid(); });
    p.setStandardOutputFile(cOut);
    p.setStandardErrorFile(cOut, QIODevice::Append);
    p.start(cProgram, aArgs);
    SessionRun r;
    if (!p.waitForStarted()) {
        r.cError = p.errorString();
        return r;
    }
    r.bStarted = true;
    // The group's id is taken now, as a finished process has none; a group
    // of 0 would be this test's own.
    const auto nGroup = static_cast<pid_t>(p.processId());
    const bool bDone = p.waitForFinished(nRunMs);
    // Whatever the run left behind goes with its group. A run in a PID
    // namespace of its own ends the rest of the namespace as its first
    // process goes.
    if (nGroup > 1)
        ::kill(-nGroup, SIGKILL);
    if (!bDone)
        p.waitForFinished(5000);
    QFile out(cOut);
    if (out.open(QIODevice::ReadOnly))
        r.cOutput = QString::fromLocal8Bit(out.readAll()).right(2000);
    if (!bDone) {
        r.cError = QStringLiteral("no report within %1 s").arg(nRunMs / 1000);
        return r;
    }
    QFile f(cReport);
    const QJsonDocument d = f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()) : QJsonDocument();
    if (!d.isObject()) {
        r.cError = QStringLiteral("no report (exit %1): %2").arg(p.exitCode()).arg(r.cOutput);
        return r;
    }
    r.oReport = d.object();
    return r;
}

} // namespace fixture
