// SPDX-License-Identifier: MIT
// Ending in order on a signal. Left to themselves SIGTERM (a logout or a
// shutdown without a session manager, kill), SIGHUP (the terminal closed)
// and SIGINT (Ctrl+C) end the process at once, with nothing saved and no
// window closed, and the shell sees a process killed rather than one that
// ended. catchSignals, the program's first act, has them end it with the
// status 128 plus the signal's number instead; while a SignalWatch lives,
// the handler only writes the signal's number to a socket pair, and the
// event loop, watching the other end, calls the watch's function with it,
// between two events like any other work.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace platform {

// From now on SIGTERM, SIGHUP and SIGINT end the process at once with
// 128 + the signal, except while a SignalWatch lives. Before the window
// exists there is nothing to save, so nothing else is needed. A signal that
// the process was started with ignored (nohup) stays ignored.
void catchSignals();

class SignalWatch : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(int nSignal)>;
    // One watch at a time; a signal after the watch is gone ends the
    // process at once, with the same status.
    explicit SignalWatch(Handler fOnSignal, QObject* parent = nullptr);
    ~SignalWatch() override;
    // A signal that came in after the event loop last looked, or 0.
    int unread();

private:
    void drain();

    Handler fHandler;
    QSocketNotifier* pNotifier = nullptr;
};

} // namespace platform
