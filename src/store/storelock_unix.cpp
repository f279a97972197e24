// SPDX-License-Identifier: MIT
// The store's lock files: made with O_EXCL, held with flock, judged by the
// holder's process number and the file's age.
#include "store/storelock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace store {

StoreLock::StoreLock(QString cLockPath)
    : cPath(std::move(cLockPath))
{}

StoreLock::~StoreLock()
{
    release();
}

namespace {

qint64 nowMs()
{
    timespec ts {};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

qint64 ageMs(const struct stat& st)
{
    return nowMs() - (qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
}

// What QLockFile writes: process number, program name, host name.
QByteArray contents()
{
    const QString cProgram = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' + cProgram.toUtf8() + '\n'
           + QSysInfo::machineHostName().toUtf8() + '\n';
}

// Whether the holder named in the lock file is a process of this host that
// no longer runs. A file without a number is judged by its age alone.
bool holderGone(const QByteArray& cText)
{
    const QList<QByteArray> a = cText.split('\n');
    bool bOk = false;
    const qint64 nPid = a.value(0).toLongLong(&bOk);
    if (!bOk || nPid <= 0)
        return false;
    const QByteArray cHost = a.value(2);
    if (!cHost.isEmpty() && cHost != QSysInfo::machineHostName().toUtf8())
        return false;
    return ::kill(static_cast<pid_t>(nPid), 0) != 0 && errno == ESRCH;
}

} // namespace

bool StoreLock::tryOnce(int nStaleMs)
{
    const QByteArray cName = QFile::encodeName(cPath);
    for (int nTry = 0; nTry < 2; ++nTry) {
        const int fd = ::open(cName.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            // Held as QLockFile holds it, so that Qt's stale-lock removal in
            // older copies cannot take it from a live holder.
            ::flock(fd, LOCK_EX | LOCK_NB);
            const QByteArray c = contents();
            [[maybe_unused]] const ssize_t n = ::write(fd, c.constData(), static_cast<size_t>(c.size()));
            nFd = fd;
            return true;
        }
        if (errno != EEXIST)
            return false;
        struct stat st {};
        if (::stat(cName.constData(), &st) != 0) {
            errno = EEXIST; // let go meanwhile: the next try may have it
            return false;
        }
        QByteArray cText;
        if (const int r = ::open(cName.constData(), O_RDONLY | O_CLOEXEC); r >= 0) {
            char aBuf[512];
            const ssize_t n = ::read(r, aBuf, sizeof aBuf);
            if (n > 0)
                cText = QByteArray(aBuf, n);
            ::close(r);
        }
        const qint64 nAge = ageMs(st);
        // A holder that died before it wrote its number leaves an empty
        // file; one second is long enough for a live one to write it.
        const bool bDead = holderGone(cText) || (cText.isEmpty() && nAge > 1000);
        const bool bStale = nAge > nStaleMs || nAge < -nStaleMs;
        if (!bDead && !bStale)
            break;
        // Removed only if it is still the file judged: another copy may
        // have taken it over first and made its own.
        struct stat now {};
        if (::stat(cName.constData(), &now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev)
            ::unlink(cName.constData());
    }
    errno = EEXIST;
    return false;
}

StoreLock::Taken StoreLock::take(int nWaitMs, int nStaleMs)
{
    if (nFd >= 0)
        return Taken::Yes;
    const qint64 nEnd = nowMs() + nWaitMs;
    int nPause = 2;
    for (;;) {
        if (tryOnce(nStaleMs))
            return Taken::Yes;
        if (errno != EEXIST)
            return Taken::NoPlace;
        const qint64 nLeft = nEnd - nowMs();
        if (nLeft <= 0)
            return Taken::Busy;
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(nPause, nLeft)));
        nPause = std::min(nPause * 2, 50);
    }
}

bool StoreLock::stillHeld() const
{
    if (nFd < 0)
        return false;
    struct stat mine {
    }, now {};
    return ::fstat(nFd, &mine) == 0 && ::stat(QFile::encodeName(cPath).constData(), &now) == 0
           && mine.st_ino == now.st_ino && mine.st_dev == now.st_dev;
}

void StoreLock::release()
{
    if (nFd < 0)
        return;
    if (stillHeld())
        ::unlink(QFile::encodeName(cPath).constData());
    ::close(nFd);
    nFd = -1;
}

} // namespace store
