// SPDX-License-Identifier: MIT
// The store's lock on Windows: a lock file held with LockFileEx, which the
// system lets go when its holder ends, however it ends. A holder that has
// kept it past the stale time is not taken over here (Windows cannot take a
// lock from a live process); the save then waits, as for any busy lock, and
// the end of a run writes without it after its bounded wait.
#include "store/storelock.h"

#include <QDateTime>
#include <QFile>
#include <QThread>

#include <windows.h>

namespace store {

StoreLock::StoreLock(QString cLockPath)
    : cPath(std::move(cLockPath))
{}

StoreLock::~StoreLock()
{
    release();
}

bool StoreLock::tryOnce(int)
{
    HANDLE h = ::CreateFileW(reinterpret_cast<const wchar_t*>(cPath.utf16()), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        bNoPlace = true;
        return false;
    }
    OVERLAPPED o {};
    if (!::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &o)) {
        ::CloseHandle(h);
        return false;
    }
    pHandle = h;
    nFd = 0;
    return true;
}

StoreLock::Taken StoreLock::take(int nWaitMs, int nStaleMs)
{
    if (held())
        return Taken::Yes;
    const qint64 nEnd = QDateTime::currentMSecsSinceEpoch() + nWaitMs;
    int nPause = 2;
    for (;;) {
        bNoPlace = false;
        if (tryOnce(nStaleMs))
            return Taken::Yes;
        if (bNoPlace)
            return Taken::NoPlace;
        const qint64 nLeft = nEnd - QDateTime::currentMSecsSinceEpoch();
        if (nLeft <= 0)
            return Taken::Busy;
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(nPause, nLeft)));
        nPause = std::min(nPause * 2, 50);
    }
}

bool StoreLock::stillHeld() const
{
    // Nobody takes a held lock over here.
    return held();
}

void StoreLock::release()
{
    if (!pHandle)
        return;
    OVERLAPPED o {};
    ::UnlockFileEx(static_cast<HANDLE>(pHandle), 0, 1, 0, &o);
    ::CloseHandle(static_cast<HANDLE>(pHandle));
    pHandle = nullptr;
    nFd = -1;
}

} // namespace store
