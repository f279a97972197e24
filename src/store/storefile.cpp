// SPDX-License-Identifier: MIT
// The store's file: its bytes, its scratch files, its replacement.
#include "store/storefile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <atomic>
#include <cstring>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace store {

namespace {

// The file a save writes: the one a link leads to, or the file itself.
QString targetOf(const QString& cPath)
{
    const QFileInfo fi(cPath);
    if (!fi.isSymLink())
        return cPath;
    const QString cCanonical = fi.canonicalFilePath();
    return cCanonical.isEmpty() ? fi.symLinkTarget() : cCanonical;
}

#if defined(Q_OS_UNIX)
// Why a file could not be made in a folder, in the player's words.
QString folderCause(int nErr)
{
    switch (nErr) {
    case EACCES:
    case EPERM:
    case EROFS: return QStringLiteral("its folder cannot be written");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("the disk is full");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("its folder cannot be made");
    default: return QStringLiteral("it cannot be written (%1)").arg(QString::fromLocal8Bit(std::strerror(nErr)));
    }
}

std::optional<QByteArray> readAll(const QByteArray& cName)
{
    // What an exchange handed back may be a link that led to the store
    // (one that leads to itself): it held nothing.
    const int fd = ::open(cName.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    QByteArray c;
    char aBuf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, aBuf, sizeof aBuf);
        if (n > 0)
            c.append(aBuf, n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fd);
    return c;
}
// The scratch file moved over the store's, where nothing exchanges: unless
// bRefuse, for then what it would replace is unknown.
Replaced moveInto(const QByteArray& cScratch, const QByteArray& cTarget, bool bRefuse)
{
    Replaced r;
    if (bRefuse) {
        ::unlink(cScratch.constData());
        r.eHow = Replaced::How::Refused;
        r.cWhy = QStringLiteral("another copy of the game took the lock over");
        return r;
    }
    if (::rename(cScratch.constData(), cTarget.constData()) == 0) {
        r.eHow = Replaced::How::Moved;
        return r;
    }
    const int nErr = errno;
    ::unlink(cScratch.constData());
    r.cWhy = folderCause(nErr);
    return r;
}
#endif

} // namespace

QString scratchName(const QString& cBeside)
{
    static std::atomic<unsigned> nCount {0};
    return cBeside + QStringLiteral(".scratch-%1-%2").arg(QCoreApplication::applicationPid()).arg(++nCount);
}

StoreFile readStoreFile(const QString& cPath, qint64 nMaxBytes)
{
    StoreFile f;
#if defined(Q_OS_UNIX)
    const QByteArray cName = QFile::encodeName(cPath);
    const int fd = ::open(cName.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // No file, or a link that leads to itself, holds nothing to keep.
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP)
            return f;
        f.cWhy = errno == EACCES || errno == EPERM
                     ? QStringLiteral("the file cannot be read")
                     : QStringLiteral("the file cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return f;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        f.cWhy = QStringLiteral("it is not a file");
        return f;
    }
    QByteArray c;
    char aBuf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, aBuf, sizeof aBuf);
        if (n > 0) {
            c.append(aBuf, n);
            if (c.size() > nMaxBytes)
                break;
        } else if (n == 0 || errno != EINTR) {
            if (n < 0)
                f.cWhy = QStringLiteral("the file cannot be read (%1)")
                             .arg(QString::fromLocal8Bit(std::strerror(errno)));
            break;
        }
    }
    ::close(fd);
    if (c.size() > nMaxBytes)
        f.cWhy = QStringLiteral("it is more than the %1 bytes a settings file of the game can be").arg(nMaxBytes);
    if (f.cWhy.isEmpty())
        f.oText = std::move(c);
#else
    QFile file(cPath);
    if (!file.exists())
        return f;
    if (!file.open(QIODevice::ReadOnly)) {
        f.cWhy = QStringLiteral("the file cannot be read");
        return f;
    }
    f.oText = file.read(nMaxBytes + 1);
    if (f.oText->size() > nMaxBytes) {
        f.oText.reset();
        f.cWhy = QStringLiteral("it is more than the %1 bytes a settings file of the game can be").arg(nMaxBytes);
    }
#endif
    return f;
}

void removeLeftScratch(const QString& cPath, int nOlderMs)
{
#if defined(Q_OS_UNIX)
    const qint64 nMine = QCoreApplication::applicationPid();
    const QDateTime tOld = QDateTime::currentDateTimeUtc().addMSecs(-nOlderMs);
    const QStringList aFiles {cPath, targetOf(cPath)};
    for (qsizetype i = 0; i < aFiles.size(); ++i) {
        if (i > 0 && aFiles[i] == aFiles[0])
            break;
        const QFileInfo fi(aFiles[i]);
        QDir d = fi.absoluteDir();
        const QString cStart = fi.fileName() + QLatin1Char('.');
        const QStringList aNames = d.entryList({cStart + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& cName : aNames) {
            const QString cRest = cName.mid(cStart.size());
            if (cRest.startsWith(QLatin1String("scratch-"))) {
                // "scratch-<process>", and whatever QSettings or a count added.
                qsizetype n = 8;
                while (n < cRest.size() && cRest[n].isDigit())
                    ++n;
                bool bOk = false;
                const qint64 nPid = cRest.mid(8, n - 8).toLongLong(&bOk);
                if (bOk && nPid > 0 && nPid != nMine && ::kill(static_cast<pid_t>(nPid), 0) != 0 && errno == ESRCH)
                    d.remove(cName);
            } else if (cRest.size() == 6 && std::all_of(cRest.begin(), cRest.end(), [](QChar c) {
                           return c.isLetterOrNumber() && c.unicode() < 128;
                       })) {
                // QSaveFile's: an older copy's save, killed before its move.
                // One that still runs has moved it within the stale time.
                if (QFileInfo(d.filePath(cName)).lastModified().toUTC() < tOld)
                    d.remove(cName);
            }
        }
    }
#else
    Q_UNUSED(cPath);
    Q_UNUSED(nOlderMs);
#endif
}

Replaced replaceFile(const QString& cPath, const QByteArray& cText, bool bRefuseMove)
{
    Replaced r;
    const QString cTarget = targetOf(cPath);
#if defined(Q_OS_UNIX)
    const QByteArray cTargetName = QFile::encodeName(cTarget);
    const QByteArray cScratch = QFile::encodeName(scratchName(cTarget));
    const int fd = ::open(cScratch.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        r.cWhy = folderCause(errno);
        return r;
    }
    // The new file keeps the old one's permissions; a first one gets the
    // user's usual ones.
    struct stat st {};
    if (::stat(cTargetName.constData(), &st) == 0 && S_ISREG(st.st_mode))
        ::fchmod(fd, st.st_mode & 07777);
    qsizetype nDone = 0;
    int nErr = 0;
    while (nDone < cText.size()) {
        const ssize_t n = ::write(fd, cText.constData() + nDone, static_cast<size_t>(cText.size() - nDone));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            nErr = n < 0 ? errno : ENOSPC;
            break;
        }
        nDone += n;
    }
    if (nErr == 0 && ::fsync(fd) != 0)
        nErr = errno;
    if (::close(fd) != 0 && nErr == 0)
        nErr = errno;
    if (nErr != 0) {
        ::unlink(cScratch.constData());
        r.cWhy = folderCause(nErr);
        return r;
    }
#if defined(Q_OS_LINUX) && defined(RENAME_EXCHANGE)
    for (int nTry = 0; nTry < 100; ++nTry) {
        if (::renameat2(AT_FDCWD, cScratch.constData(), AT_FDCWD, cTargetName.constData(), RENAME_EXCHANGE) == 0) {
            r.eHow = Replaced::How::Exchanged;
            r.oDisplaced = readAll(cScratch);
            ::unlink(cScratch.constData());
            return r;
        }
        if (errno == ENOENT) {
            // No file to exchange with: the first one goes in, unless another
            // copy's has meanwhile.
            if (::renameat2(AT_FDCWD, cScratch.constData(), AT_FDCWD, cTargetName.constData(), RENAME_NOREPLACE) == 0) {
                r.eHow = Replaced::How::Exchanged;
                return r;
            }
            if (errno == EEXIST)
                continue;
        }
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != ENOTSUP)
            break;
        // A file system without the exchange.
        return moveInto(cScratch, cTargetName, bRefuseMove);
    }
    nErr = errno;
    ::unlink(cScratch.constData());
    r.cWhy = nErr == EISDIR || nErr == ENOTDIR ? QStringLiteral("it is not a file") : folderCause(nErr);
    return r;
#else
    return moveInto(cScratch, cTargetName, bRefuseMove);
#endif
#else
    // QSaveFile writes beside the file and renames the new file into its
    // place: a reader sees the old file or the new one, never a part.
    if (bRefuseMove) {
        r.eHow = Replaced::How::Refused;
        r.cWhy = QStringLiteral("another copy of the game took the lock over");
        return r;
    }
    QSaveFile f(cTarget);
    if (!f.open(QIODevice::WriteOnly) || f.write(cText) != cText.size() || !f.commit()) {
        r.cWhy = QStringLiteral("the file or its folder cannot be written");
        return r;
    }
    r.eHow = Replaced::How::Moved;
    return r;
#endif
}

} // namespace store
