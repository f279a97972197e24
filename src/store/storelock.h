// SPDX-License-Identifier: MIT
// A lock file beside the settings store, as QLockFile makes one (the holder's
// process number, program and host on three lines, the file held with flock
// while it lives), so that older copies of the game, and QSettings, see it
// held. Unlike QLockFile it never waits without a bound and takes over a lock
// that its holder has kept longer than the stale time, even while that
// holder lives: a copy stopped in a terminal must not stop every other copy.
//
// A holder whose lock was taken over finds out (stillHeld); letting go
// never removes another holder's lock. On Windows (storelock_win.cpp) the
// lock is a file held with LockFileEx, let go by the system when its holder
// ends, and never taken over.
#pragma once

#include <QString>

namespace store {

class StoreLock {
public:
    explicit StoreLock(QString cPath);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    enum class Taken {
        Yes,     // this process holds the lock
        Busy,    // a live holder has it, for less than the stale time
        NoPlace, // the lock file cannot be made (a read-only folder, no folder)
    };
    // Tries for at most nWaitMs. A lock whose holder is gone is taken at
    // once; one held longer than nStaleMs is taken over.
    Taken take(int nWaitMs, int nStaleMs);
    // Whether the lock file is still the one this process made.
    bool stillHeld() const;
    void release();
    bool held() const { return nFd >= 0; }

private:
    bool tryOnce(int nStaleMs);

    QString cPath;
    int nFd = -1;            // the lock file, held; 0 on Windows while pHandle holds it
    void* pHandle = nullptr; // Windows: the lock file's handle
    bool bNoPlace = false;   // Windows: the last try could not make the file
};

} // namespace store
