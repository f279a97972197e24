// SPDX-License-Identifier: MIT
// The signal handler and its socket pair. The handler does nothing but a
// write, which is safe in a handler; everything else runs on the event loop.
#include "platform/signals.h"

#include <QSocketNotifier>

#if defined(Q_OS_UNIX)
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
struct sigaction aPrevious[std::size(kSignals)];

extern "C" void onSignal(int nSignal)
{
    const int nErrno = errno;
    const char c = static_cast<char>(nSignal);
    // A full pair already holds a signal to act on; this one may go.
    [[maybe_unused]] const ssize_t n = ::write(aPair[0], &c, 1);
    errno = nErrno;
}

} // namespace
#endif

SignalWatch::SignalWatch(Handler fOnSignal, QObject* parent)
    : QObject(parent)
    , fHandler(std::move(fOnSignal))
{
#if defined(Q_OS_UNIX)
    if (aPair[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, aPair) != 0)
        return;
    pNotifier = new QSocketNotifier(aPair[1], QSocketNotifier::Read, this);
    connect(pNotifier, &QSocketNotifier::activated, this, &SignalWatch::drain);
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &sa, &aPrevious[i]);
#endif
}

SignalWatch::~SignalWatch()
{
#if defined(Q_OS_UNIX)
    if (!pNotifier)
        return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &aPrevious[i], nullptr);
    delete pNotifier;
    ::close(aPair[0]);
    ::close(aPair[1]);
    aPair[0] = aPair[1] = -1;
#endif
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
