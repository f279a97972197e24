// Game timer over a precise timer of the event loop, started and stopped to
// follow the two properties. The loop's timer event comes to this object
// itself, which emits tick: there is no QTimer between, whose own timeout
// signal would cost a second signal at every tick.
#include "platform/timer.h"

#include <QTimerEvent>

namespace platform {

Timer::Timer(QObject* parent)
    : QObject(parent)
{
}

void Timer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == tQt.timerId())
        emit tick();
    else
        QObject::timerEvent(event);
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
    if (tQt.isActive())
        tQt.stop();
    apply();
}

void Timer::apply()
{
    if (bEnabled && nInterval > 0) {
        if (!tQt.isActive())
            tQt.start(nInterval, Qt::PreciseTimer, this);
    } else {
        tQt.stop();
    }
}

} // namespace platform
