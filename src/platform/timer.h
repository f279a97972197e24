// A game timer. Being enabled and having an interval are separate properties,
// and it ticks only while it is enabled with an interval above 0: an interval
// of 0 means no ticks (a bare QTimer would fire on every pass of the loop).
// Ticks are precise to the millisecond, since the fastest gravity is 5 ms.
#pragma once

#include <QBasicTimer>
#include <QObject>

namespace platform {

class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr);

    bool isEnabled() const { return bEnabled; }
    // Enabling a timer that is already enabled changes nothing; enabling a
    // disabled one starts a full interval.
    void setEnabled(bool bOn);

    int interval() const { return nInterval; }
    // A new interval restarts the countdown; the same interval changes nothing.
    void setInterval(int nMilliseconds);

    // True while ticks are due: enabled with an interval above 0.
    bool isActive() const { return tQt.isActive(); }

signals:
    void tick();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void apply();

    QBasicTimer tQt;
    bool bEnabled = false;
    int nInterval = 0;
};

} // namespace platform
