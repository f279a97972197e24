// Game timer over a precise QTimer, started and stopped to follow the two
// properties.
#include "platform/timer.h"

namespace platform {

Timer::Timer(QObject* parent)
    : QObject(parent)
{
    tQt.setTimerType(Qt::PreciseTimer);
    connect(&tQt, &QTimer::timeout, this, &Timer::tick);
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
            tQt.start(nInterval);
    } else {
        tQt.stop();
    }
}

} // namespace platform
