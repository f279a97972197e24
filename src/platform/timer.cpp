// SPDX-License-Identifier: MIT
// Game timer, started and stopped to follow its two properties. The kernel
// timer is made at the first start and then only armed and disarmed: arming
// it again also drops any expiry that the loop has not read yet, so a tick
// can never come early after a restart.
#include "platform/timer.h"

#include "platform/page.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimerEvent>

#if defined(Q_OS_LINUX)
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>
#define KQ_KERNEL_TIMER 1
#endif

namespace platform {

Timer::Timer(QObject* parent)
    : QObject(parent)
{}

Timer::~Timer()
{
#if defined(KQ_KERNEL_TIMER)
    delete pNotifier;
    if (nFd >= 0)
        ::close(nFd);
#endif
}

void Timer::setEnabled(bool bOn)
{
    if (bOn == bEnabled)
        return;
    bEnabled = bOn;
    apply();
}

void Timer::setInterval(int nMilliseconds)
{
    if (nMilliseconds == nInterval)
        return;
    nInterval = nMilliseconds;
    if (bRunning) {
        bRunning = false;
        arm(0);
    }
    apply();
}

void Timer::apply()
{
    const bool bDue = bEnabled && nInterval > 0;
    if (bDue == bRunning)
        return;
    bRunning = bDue;
    arm(bDue ? nInterval : 0);
}

// Starts ticks every nMilliseconds from now, or stops them for 0.
void Timer::arm(int nMilliseconds)
{
#if defined(KQ_KERNEL_TIMER)
    if (nFd < 0 && nMilliseconds > 0 && !tQt.isActive()) {
        nFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (nFd >= 0) {
            pNotifier = new QSocketNotifier(static_cast<qintptr>(nFd), QSocketNotifier::Read, this);
            connect(pNotifier, &QSocketNotifier::activated, this, &Timer::expired);
        }
    }
    if (nFd >= 0) {
        const timespec period {nMilliseconds / 1000, static_cast<long>(nMilliseconds % 1000) * 1000000L};
        const itimerspec periods {period, period};
        if (::timerfd_settime(nFd, 0, &periods, nullptr) == 0)
            return;
        // A kernel timer that cannot be set is given up for the loop's own.
        delete pNotifier;
        pNotifier = nullptr;
        ::close(nFd);
        nFd = -1;
    }
#endif
    if (nMilliseconds > 0)
        tQt.start(nMilliseconds, Qt::PreciseTimer, this);
    else
        tQt.stop();
}

void Timer::expired()
{
#if defined(KQ_KERNEL_TIMER)
    // One tick however many periods have passed since the last read, as the
    // loop's own timers do when they are late.
    std::uint64_t nPeriods = 0;
    if (::read(nFd, &nPeriods, sizeof nPeriods) == static_cast<ssize_t>(sizeof nPeriods) && nPeriods > 0 && bRunning)
        emit tick();
#endif
}

void Timer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == tQt.timerId()) {
        // In a browser, a tick that comes while the page waits for a small
        // window runs in that window's loop, as it does on the desktop.
        if (pageWaits())
            handToWaitingPage([p = QPointer<Timer>(this)] {
                if (p && p->bRunning)
                    emit p->tick();
            });
        else
            emit tick();
    } else
        QObject::timerEvent(event);
}

} // namespace platform
