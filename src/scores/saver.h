// SPDX-License-Identifier: MIT
// Saves that never hold up the game. With a store that has a twin, every save
// runs on a thread of its own against the twin, and the window goes on at
// once. A save that cannot have the store's lock (another copy holds it, or
// is stopped while it holds it) writes nothing, waits and tries again at
// growing intervals until it is written; a save handed over meanwhile takes
// its place, and since each save carries every change since the last one
// written, nothing of the earlier one is lost. Without a twin (a store in
// memory, which never waits) a save runs at once, where it is asked for.
#pragma once

#include "scores/keeping.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QObject;

namespace store {
class SettingsStore;
}

namespace scores {

// One save handed to the saver.
struct SaveJob {
    Kept kNow;                // the window's values
    Changes c;                // what it changed since the save nAfter was written
    std::uint64_t nSeq = 0;   // saves are numbered as they are handed over
    std::uint64_t nAfter = 0; // the last save written when this one was made, 0 for none
};

class Saver {
public:
    // Calls fDone on the thread of pContext, the event thread, for each save
    // that has ended, written or failed; never for one that is still waiting.
    using Done = std::function<void(const SaveJob&, const SaveResult&)>;
    Saver(store::SettingsStore& store, EntryRule rule, QObject* pContext, Done fDone);
    // Ends as end(), settle() and stop() do, if stop() has not been called.
    ~Saver();
    Saver(const Saver&) = delete;
    Saver& operator=(const Saver&) = delete;

    // Hands a save over. A save counted from an older written save than the
    // saver's last is dropped: the window hands its changes over again once
    // it has heard of that save.
    void save(const SaveJob& job);
    // True while a save waits or runs.
    bool busy() const;

    // How a run's saving ended.
    struct End {
        bool bDone = true;         // nothing waits or runs any more
        bool bWritten = true;      // the last save ended in the store
        bool bWithoutLock = false; // it was written without the lock, after the wait
        QString cFailure;          // why not, when it did not
    };
    // The end of the run, in three steps. From end() on, a save still
    // waiting for the lock waits at most nLockWaitMs more, then is written
    // without it. settle() waits until nothing waits or runs, at most nMs,
    // and answers whether that came. stop() lets the thread go and says how
    // the last save ended; a thread still writing is left to the program's
    // end.
    void end(int nLockWaitMs);
    bool settle(int nMs);
    End stop();

private:
    struct Shared;
    std::shared_ptr<Shared> pShared;
    store::SettingsStore& sStore;
    EntryRule rRule;
    Done fDone;
    bool bStopped = false;
};

// How long the end of a run waits for another copy's lock before it writes
// without it, and how long it waits at most for the save to end after a
// signal, and after the window was closed by the player.
inline constexpr int kEndLockWaitMs = 2000;
inline constexpr int kEndSignalledMs = 2500;
inline constexpr int kEndClosedMs = 30000;

} // namespace scores
