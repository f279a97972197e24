// SPDX-License-Identifier: MIT
// Saves that never hold up the game.
//
// Who owns what. The window (the event thread) owns the Saver, the store it
// read at start and the Ledger of its saves. The Saver, where the store has
// a twin, runs one saving thread, which alone uses the twin: a store of its
// own on the same place, so that nothing of a store is shared between
// threads. The thread and the Saver share only their Shared state (in
// saver.cpp), under its mutex: the save to run next, whether one runs, the
// last save written and how the last one ended. The thread holds that state
// and the twin itself, so that a thread still writing when the run's end has
// waited long enough (stop()) may be left to finish on its own.
//
// How a save goes and comes back. save() hands a SaveJob over and returns at
// once. The thread runs the newest job handed over (a later one takes the
// place of one still waiting: each carries every change since the last
// written) through saveMerged against the twin. A save that cannot have the
// lock writes nothing, waits and is tried again at growing intervals. A save
// that ended, written or failed, comes back to the window as a call of
// fDone queued on the event thread (pContext's); one still waiting never
// does. A job counted from an older written save than the thread's last
// (SaveJob::nAfter) is dropped without a call: the Ledger knows, from the
// end of the save that was written, to hand its changes over again.
//
// The same saves on one thread. Where there are no threads (the web build,
// without QT_CONFIG(thread)), where the store has no twin, or when asked
// (Run::Inline), each save runs at once inside save(), on the calling
// thread, through the same saveMerged, and ends through the same fDone
// (called before save() returns); one whose lock is busy waits in the Saver
// and is tried again at the next save() or the end.
#pragma once

#include "scores/keeping.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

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
    enum class Run {
        OnThread, // on a thread of its own, where the store has a twin
        Inline,   // on the calling thread, inside save()
    };
    Saver(store::SettingsStore& store, EntryRule rule, QObject* pContext, Done fDone, Run run = Run::OnThread);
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
    // Run::Inline: the save whose lock was busy, tried again later.
    std::optional<SaveJob> oWaiting;
    bool bEndingInline = false;
    std::chrono::steady_clock::time_point tInlineDeadline;
    End eInline;
    void runInline(bool bAnyway);
};

// How long the end of a run waits for another copy's lock before it writes
// without it, and how long it waits at most for the save to end after a
// signal, and after the window was closed by the player.
inline constexpr int kEndLockWaitMs = 2000;
inline constexpr int kEndSignalledMs = 2500;
inline constexpr int kEndClosedMs = 30000;

} // namespace scores
