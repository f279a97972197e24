// SPDX-License-Identifier: MIT
// A game process on one store for the store tests: the save helper in its
// serve mode, driven line by line through its commands.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <csignal>

namespace storecopy {

class Copy {
public:
    // aMore goes after the file on the helper's command line ("1.2" for the
    // earlier build).
    explicit Copy(const QString& cFile, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                  const QStringList& aMore = {})
    {
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KQ_SAVEHELPER), QStringList {QStringLiteral("serve"), cFile} + aMore);
    }
    ~Copy()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
    // The next line the game prints, or a null text after nWaitMs.
    QString line(int nWaitMs = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (!p.canReadLine()) {
            const int nLeft = nWaitMs - static_cast<int>(t.elapsed());
            if (nLeft <= 0 || !p.waitForReadyRead(nLeft))
                return p.canReadLine() ? line(0) : QString();
        }
        return QString::fromUtf8(p.readLine()).trimmed();
    }
    // Sends a command and answers what the game printed for it, up to "ok".
    QString send(const QString& cCommand)
    {
        p.write(cCommand.toUtf8() + '\n');
        QString cSaid;
        for (QString c = line(); !c.isNull() && c != QLatin1String("ok"); c = line())
            cSaid += c;
        return cSaid;
    }
    // The longest the game's event loop went without turning since the
    // last time asked, in microseconds; -1 when it did not answer.
    qint64 stall()
    {
        const QString c = send(QStringLiteral("now stall"));
        bool bOk = false;
        const qint64 n = c.section(QLatin1Char('='), 1).toLongLong(&bOk);
        return c.startsWith(QLatin1String("stall=")) && bOk ? n : -1;
    }
    void signal(int nSignal) { ::kill(static_cast<pid_t>(p.processId()), nSignal); }
    bool ended(int nWaitMs = 30000) { return p.state() == QProcess::NotRunning || p.waitForFinished(nWaitMs); }

    QProcess p;
};

} // namespace storecopy
