// SPDX-License-Identifier: MIT
// What the tests of copies on one store share: a game process on the store
// (the save helper in its serve mode, driven line by line through its
// commands), a store file in a folder of its own, a slow disk, a process
// stopped holding a lock, and bounded waits on conditions.
#pragma once

#include "savevalues.h"
#include "store/nativestore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <sys/time.h>
#include <thread>

namespace storecopy {

// Waits, at most nWaitMs, until fDone holds; answers whether it came.
template<typename F>
bool waitFor(F fDone, int nWaitMs)
{
    QElapsedTimer t;
    t.start();
    while (!fDone()) {
        if (t.elapsed() > nWaitMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The arguments after the file that choose a build: "1.2" for the earlier.
inline QStringList buildArgs(const QString& cBuild)
{
    return cBuild == QLatin1String("1.2") ? QStringList {cBuild} : QStringList {};
}

#ifdef KQ_SLOWSAVE
// The environment of a copy on a slow disk: the move or exchange that ends
// each save of the store takes nMs longer; only the first nTimes of them
// when nTimes is given.
inline QProcessEnvironment slowDisk(int nMs, int nTimes = 0)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KQ_SLOWSAVE));
    env.insert(QStringLiteral("KQ_SLOW_NAME"), QStringLiteral("/Kelvarin_QX1.conf"));
    env.insert(QStringLiteral("KQ_SLOW_MS"), QString::number(nMs));
    if (nTimes > 0)
        env.insert(QStringLiteral("KQ_SLOW_TIMES"), QString::number(nTimes));
    return env;
}
#endif

// A store file in a folder of its own, holding the first run's values.
struct StoreFile {
    QTemporaryDir dir;
    QString cFile = dir.filePath(QStringLiteral("Kelvarin_QX1.conf"));

    bool putFirstRun()
    {
        store::NativeStore s(cFile);
        return savevalues::write(s, savevalues::oldValues());
    }
    // The value of "Section/Key" in the file now.
    QString value(const QString& cKey) const
    {
        store::NativeStore s(cFile);
        return savevalues::read(s).value(savevalues::kKeys.indexOf(cKey));
    }
    bool becomes(const QString& cKey, const QString& cValue, int nWaitMs) const
    {
        return waitFor([&] { return value(cKey) == cValue; }, nWaitMs);
    }
    // The file's table, "name score" rows joined by "|".
    QString table() const
    {
        QStringList aRows;
        for (int k = 1; k <= 4; ++k)
            aRows << value(QStringLiteral("List/N%1").arg(k)) + QLatin1Char(' ')
                         + value(QStringLiteral("List/S%1").arg(k));
        return aRows.join(QLatin1Char('|'));
    }
    // A save holds the game's lock.
    bool saving(int nWaitMs = 5000) const
    {
        return waitFor([&] { return QFile::exists(cFile + QStringLiteral(".savelock")); }, nWaitMs);
    }
    // What lies beside the file.
    QStringList beside() const
    {
        QStringList a = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        a.removeAll(QStringLiteral("Kelvarin_QX1.conf"));
        return a;
    }
};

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
    // Everything the game wrote on standard error so far.
    QString errors()
    {
        p.waitForReadyRead(0);
        cErrors += QString::fromUtf8(p.readAllStandardError());
        return cErrors;
    }
    // Waits, at most nWaitMs, until the game has said cText on standard error.
    bool says(const QString& cText, int nWaitMs)
    {
        return waitFor([&] { return errors().contains(cText); }, nWaitMs);
    }
    bool ended(int nWaitMs = 30000) { return p.state() == QProcess::NotRunning || p.waitForFinished(nWaitMs); }

    QProcess p;

private:
    QString cErrors;
};

// A process that holds a lock file of the store, as a copy of the game (or
// QSettings in an older one) holds it, and is stopped with SIGSTOP there.
class StoppedHolder {
public:
    explicit StoppedHolder(const QString& cLock)
        : cPath(cLock)
    {
        p.start(QStringLiteral(KQ_SAVEHELPER), {QStringLiteral("hold"), cLock});
    }
    ~StoppedHolder() { end(); }
    // True once it holds the lock and is stopped.
    bool stopped()
    {
        QByteArray cOut;
        while (!cOut.contains("held")) {
            if (!p.waitForReadyRead(10000))
                return false;
            cOut += p.readAllStandardOutput();
        }
        return waitFor(
            [&] {
                QFile f(QStringLiteral("/proc/%1/stat").arg(p.processId()));
                if (!f.open(QIODevice::ReadOnly))
                    return false;
                const QByteArray c = f.readAll();
                return c.mid(c.lastIndexOf(')') + 2, 1) == "T";
            },
            10000);
    }
    // The holder is killed where it stopped; its lock file stays behind.
    void end()
    {
        if (p.state() == QProcess::NotRunning)
            return;
        ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
        p.waitForFinished(10000);
    }
    // The lock is made to look taken nMs ago, as if the holder had been
    // stopped that long.
    bool age(int nMs)
    {
        timeval now {};
        ::gettimeofday(&now, nullptr);
        const qint64 nThen = qint64(now.tv_sec) * 1000000 + now.tv_usec - qint64(nMs) * 1000;
        const timeval tv[2] = {{static_cast<time_t>(nThen / 1000000), static_cast<suseconds_t>(nThen % 1000000)},
                               {static_cast<time_t>(nThen / 1000000), static_cast<suseconds_t>(nThen % 1000000)}};
        return ::utimes(QFile::encodeName(cPath).constData(), tv) == 0;
    }

private:
    QString cPath;
    QProcess p;
};

} // namespace storecopy
