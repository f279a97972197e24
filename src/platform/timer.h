// SPDX-License-Identifier: MIT
// A game timer. Being enabled and having an interval are separate properties,
// and it ticks only while it is enabled with an interval above 0: an interval
// of 0 means no ticks (a bare QTimer would fire on every pass of the loop).
//
// Ticks keep their rhythm to well under a millisecond: the fastest gravity is
// 5 ms. Qt's own timers cannot give that, since the event loop rounds every
// wait up to a whole millisecond and so wakes a little late by an amount that
// changes with the work of each tick. Where the system has kernel timers that
// the loop can watch like a socket (Linux), the timer is one of those, with a
// period of the interval: it wakes the loop on time and never drifts.
// Elsewhere it is a precise timer of the loop.
#pragma once

#include <QBasicTimer>
#include <QObject>

class QSocketNotifier;

namespace platform {

class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr);
    ~Timer() override;

    bool isEnabled() const { return bEnabled; }
    // Enabling a timer that is already enabled changes nothing; enabling a
    // disabled one starts a full interval.
    void setEnabled(bool bOn);

    int interval() const { return nInterval; }
    // A new interval restarts the countdown; the same interval changes nothing.
    void setInterval(int nMilliseconds);

    // True while ticks are due: enabled with an interval above 0.
    bool isActive() const { return bRunning; }

signals:
    void tick();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void apply();
    void arm(int nMilliseconds);
    void expired();

    bool bEnabled = false;
    int nInterval = 0;
    bool bRunning = false;
    int nFd = -1;                         // the kernel timer, once made
    QSocketNotifier* pNotifier = nullptr; // the loop watching it, a child
    QBasicTimer tQt;                      // where there is no kernel timer
};

} // namespace platform
