// SPDX-License-Identifier: MIT
// The signal handler and its socket pair. The handler does nothing but a
// write or an _exit, both safe in a handler; everything else runs on the
// event loop.
#include "platform/signals.h"

#include <QSocketNotifier>

#if defined(Q_OS_UNIX)
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace platform {

#if defined(Q_OS_UNIX)
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
int aPair[2] = {-1, -1}; // [0] written by the handler, [1] read by the loop
std::atomic<bool> bWatched {false};
bool bCaught = false;

extern "C" void onSignal(int nSignal)
{
    if (!bWatched.load())
        ::_exit(128 + nSignal);
    const int nErrno = errno;
    const char c = static_cast<char>(nSignal);
    // A full pair already holds a signal to act on; this one may go.
    [[maybe_unused]] const ssize_t n = ::write(aPair[0], &c, 1);
    errno = nErrno;
}

} // namespace
#endif

void catchSignals()
{
#if defined(Q_OS_UNIX)
    if (bCaught)
        return;
    bCaught = true;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (const int nSignal : kSignals) {
        struct sigaction old {};
        ::sigaction(nSignal, nullptr, &old);
        if (old.sa_handler != SIG_IGN)
            ::sigaction(nSignal, &sa, nullptr);
    }
#endif
}

SignalWatch::SignalWatch(Handler fOnSignal, QObject* parent)
    : QObject(parent)
    , fHandler(std::move(fOnSignal))
{
#if defined(Q_OS_UNIX)
    if (bWatched.load() || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, aPair) != 0)
        return;
    pNotifier = new QSocketNotifier(aPair[1], QSocketNotifier::Read, this);
    connect(pNotifier, &QSocketNotifier::activated, this, &SignalWatch::drain);
    bWatched.store(true);
    catchSignals();
#endif
}

SignalWatch::~SignalWatch()
{
#if defined(Q_OS_UNIX)
    if (!pNotifier)
        return;
    bWatched.store(false);
    delete pNotifier;
    ::close(aPair[0]);
    ::close(aPair[1]);
    aPair[0] = aPair[1] = -1;
#endif
}

int SignalWatch::unread()
{
#if defined(Q_OS_UNIX)
    char c = 0;
    if (pNotifier && ::read(aPair[1], &c, 1) == 1)
        return static_cast<unsigned char>(c);
#endif
    return 0;
}

void SignalWatch::drain()
{
#if defined(Q_OS_UNIX)
    char aBytes[16];
    ssize_t n = 0;
    while ((n = ::read(aPair[1], aBytes, sizeof aBytes)) > 0)
        for (ssize_t i = 0; i < n; ++i)
            fHandler(static_cast<unsigned char>(aBytes[i]));
#endif
}

} // namespace platform
