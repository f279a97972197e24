// SPDX-License-Identifier: MIT
// Ending in order on a signal. Left to themselves SIGTERM (a logout or a
// shutdown without a session manager, kill), SIGHUP (the terminal closed)
// and SIGINT (Ctrl+C) end the process at once, with nothing saved and no
// window closed. While a SignalWatch lives their handler only writes the
// signal's number to a socket pair, and the event loop, watching the other
// end, calls the watch's function with it, between two events like any
// other work.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace platform {

class SignalWatch : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(int nSignal)>;
    // One watch at a time; the next signal after the watch is gone ends the
    // process as it would have without it.
    explicit SignalWatch(Handler fOnSignal, QObject* parent = nullptr);
    ~SignalWatch() override;

private:
    void drain();

    Handler fHandler;
    QSocketNotifier* pNotifier = nullptr;
};

} // namespace platform
