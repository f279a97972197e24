// SPDX-License-Identifier: MIT
// The saving thread: one save at a time, the newest waiting one next.
#include "scores/saver.h"

#include "platform/messages.h"
#include "scores/settings.h"
#include "store/settingsstore.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

namespace scores {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// One try waits this long for the lock; a save that did not get it waits
// between tries from the first pause, doubling, up to the longest.
constexpr int kTryWaitMs = 200;
constexpr int kFirstPauseMs = 50;
constexpr int kLongestPauseMs = 1000;

} // namespace

struct Saver::Shared {
    std::mutex m;
    std::condition_variable cvWork; // a save handed over, the end, or a stop
    std::condition_variable cvIdle; // a save ended
    std::optional<SaveJob> oJob;    // the save to run next
    bool bRunning = false;          // a save is being tried now
    bool bEnding = false;
    bool bNudged = false; // the end has begun: cut the pause short
    bool bStop = false;
    Clock::time_point tLockDeadline;
    std::uint64_t nWritten = 0; // the last save written
    End eLast;                  // how the last save that ended ended
    std::unique_ptr<store::SettingsStore> pTwin;
    std::thread worker;
};

Saver::Saver(store::SettingsStore& store, EntryRule rule, QObject* pContext, Done fDoneGiven, Run run)
    : sStore(store)
    , rRule(rule)
    , fDone(std::move(fDoneGiven))
{
#if !QT_CONFIG(thread)
    run = Run::Inline;
#endif
    if (run == Run::Inline)
        return;
    std::unique_ptr<store::SettingsStore> pTwin = store.twin();
    if (!pTwin)
        return;
    pShared = std::make_shared<Shared>();
    pShared->pTwin = std::move(pTwin);
    const QString cFile = store.location(kApp);
    // The thread holds the shared state itself: a thread left behind at the
    // very end, still in a write, must find it there.
    pShared->worker = std::thread([sh = pShared, rule, ctx = QPointer<QObject>(pContext), done = fDone, cFile] {
        std::unique_lock l(sh->m);
        int nPause = kFirstPauseMs;
        bool bWaiting = false;
        for (;;) {
            sh->cvWork.wait(l, [&] { return sh->bStop || sh->oJob.has_value(); });
            if (!sh->oJob)
                return;
            if (sh->oJob->nAfter < sh->nWritten) {
                sh->oJob.reset();
                sh->cvIdle.notify_all();
                continue;
            }
            SaveJob job = std::move(*sh->oJob);
            sh->oJob.reset();
            sh->bRunning = true;
            const bool bAnyway = sh->bEnding && Clock::now() >= sh->tLockDeadline;
            l.unlock();
            const SaveResult r = saveMerged(*sh->pTwin, job.kNow, job.c, rule, kTryWaitMs, bAnyway);
            if (bAnyway && !r.bLocked)
                platform::tellError(QStringLiteral("another copy of the game held the lock on %1 to the end of this "
                                                   "one's run; the settings were saved without it")
                                        .arg(cFile));
            l.lock();
            sh->bRunning = false;
            if (r.bRetry) {
                // A save handed over meanwhile holds these changes too.
                if (!sh->oJob)
                    sh->oJob = std::move(job);
                if (!bWaiting)
                    platform::tellError(
                        QStringLiteral("another copy of the game holds the lock on %1; the save waits for it")
                            .arg(cFile));
                bWaiting = true;
                Clock::time_point tNext = Clock::now() + milliseconds(nPause);
                if (sh->bEnding)
                    tNext = std::min(tNext, sh->tLockDeadline);
                sh->cvWork.wait_until(l, tNext, [&] { return sh->bStop || sh->bNudged; });
                if (sh->bNudged)
                    sh->bNudged = false;
                nPause = std::min(nPause * 2, kLongestPauseMs);
                continue;
            }
            nPause = kFirstPauseMs;
            bWaiting = false;
            if (r.bSaved)
                sh->nWritten = job.nSeq;
            sh->eLast = {true, r.bSaved, !r.bLocked, r.cFailure};
            if (ctx)
                QMetaObject::invokeMethod(
                    ctx, [done, job, r] { done(job, r); }, Qt::QueuedConnection);
            sh->cvIdle.notify_all();
        }
    });
}

Saver::~Saver()
{
    if (bStopped)
        return;
    end(kEndLockWaitMs);
    settle(kEndClosedMs);
    stop();
}

void Saver::runInline(bool bAnyway)
{
    if (!oWaiting)
        return;
    const SaveJob job = *oWaiting;
    // The event thread never waits for another copy's lock: a busy lock
    // keeps the save waiting here.
    const SaveResult r = saveMerged(sStore, job.kNow, job.c, rRule, 0, bAnyway);
    if (r.bRetry)
        return;
    oWaiting.reset();
    eInline = {true, r.bSaved, !r.bLocked, r.cFailure};
    fDone(job, r);
}

void Saver::save(const SaveJob& job)
{
    if (!pShared) {
        if (bStopped)
            return;
        oWaiting = job;
        runInline(false);
        return;
    }
    {
        std::lock_guard l(pShared->m);
        if (pShared->bStop)
            return;
        pShared->oJob = job;
    }
    pShared->cvWork.notify_all();
}

bool Saver::busy() const
{
    if (!pShared)
        return oWaiting.has_value();
    std::lock_guard l(pShared->m);
    return pShared->bRunning || pShared->oJob.has_value();
}

void Saver::end(int nLockWaitMs)
{
    if (!pShared) {
        if (!bEndingInline)
            tInlineDeadline = Clock::now() + milliseconds(nLockWaitMs);
        bEndingInline = true;
        return;
    }
    {
        std::lock_guard l(pShared->m);
        if (pShared->bEnding)
            return;
        pShared->bEnding = true;
        pShared->bNudged = true;
        // How the last save ended stands, whether it ended before this
        // call or after: a save that failed just before the end is still
        // the store's last word.
        pShared->tLockDeadline = Clock::now() + milliseconds(nLockWaitMs);
    }
    pShared->cvWork.notify_all();
}

bool Saver::settle(int nMs)
{
    if (!pShared) {
        const Clock::time_point tEnd = Clock::now() + milliseconds(std::max(nMs, 0));
        int nPause = kFirstPauseMs;
        while (oWaiting) {
            runInline(bEndingInline && Clock::now() >= tInlineDeadline);
            if (!oWaiting || Clock::now() >= tEnd)
                break;
            std::this_thread::sleep_for(milliseconds(std::min<std::int64_t>(
                nPause,
                std::max<std::int64_t>(std::chrono::duration_cast<milliseconds>(tEnd - Clock::now()).count(), 1))));
            nPause = std::min(nPause * 2, kLongestPauseMs);
        }
        return !oWaiting;
    }
    std::unique_lock l(pShared->m);
    return pShared->cvIdle.wait_for(l, milliseconds(std::max(nMs, 0)),
                                    [&] { return !pShared->bRunning && !pShared->oJob.has_value(); });
}

Saver::End Saver::stop()
{
    bStopped = true;
    if (!pShared) {
        End e = eInline;
        e.bDone = !oWaiting.has_value();
        return e;
    }
    Shared& sh = *pShared;
    std::unique_lock l(sh.m);
    End e = sh.eLast;
    e.bDone = !sh.bRunning && !sh.oJob.has_value();
    sh.bStop = true;
    sh.cvWork.notify_all();
    l.unlock();
    if (e.bDone)
        sh.worker.join();
    else
        sh.worker.detach();
    return e;
}

} // namespace scores
