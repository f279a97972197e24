// SPDX-License-Identifier: MIT
// The driver's public face: sessions played and replayed, the shrinking of a
// failing run, and the figures a run sums.
#include "driver/engine.h"

#include <QFile>
#include <algorithm>

namespace driver {

// Passes the calls of a Session on to its Impl: replay() and run() both play what nextEvent()
// hands out until it hands out nothing, and both return the failure kept in the Impl. shrink()
// builds a fresh Session from the same seed for each trial, so no state carries over from one cut
// to the next.
Figures& Figures::operator+=(const Figures& f)
{
    nEvents += f.nEvents;
    nFired += f.nFired;
    nStarted += f.nStarted;
    nEnded += f.nEnded;
    nLines += f.nLines;
    nLocks += f.nLocks;
    nModals += f.nModals;
    nFrames += f.nFrames;
    nFramesOld += f.nFramesOld;
    nFramesPlain += f.nFramesPlain;
    // A set of bits, so it is joined with OR: 3 and 6 give 7, where a sum would carry into 9.
    nFrameLevels |= f.nFrameLevels;
    for (int k = 1; k <= 4; ++k)
        aClears[k] += f.aClears[k];
    nSessions += f.nSessions;
    return *this;
}

Session::Session(std::uint64_t nSeed)
    : d(std::make_unique<Impl>(nSeed))
{}

Session::~Session() = default;

std::optional<Failure> Session::replay(const std::vector<Event>& aEvents)
{
    d->pReplay = &aEvents;
    d->nNext = 0;
    while (const std::optional<Event> e = d->nextEvent(false))
        d->play(*e);
    d->finish();
    // The list belongs to the caller, so the pointer must not outlive this call.
    d->pReplay = nullptr;
    return d->failure;
}

std::optional<Failure> Session::run(long nEvents, long nGames)
{
    d->nEventBudget = nEvents;
    d->nGameBudget = nGames;
    while (const std::optional<Event> e = d->nextEvent(false))
        d->play(*e);
    return d->failure;
}

void Session::keepLog(bool bKeep)
{
    d->bKeepLog = bKeep;
}

void Session::checkFrames(bool bCheck)
{
    d->bFrames = bCheck;
}

void Session::savePicturesIn(const QString& cDir)
{
    d->cPictureDir = cDir;
}

void Session::finish()
{
    d->finish();
}

std::optional<Failure> Session::failure() const
{
    return d->failure;
}

const std::vector<Event>& Session::log() const
{
    return d->aLog;
}

const Figures& Session::figures() const
{
    return d->fig;
}

std::vector<Event> shrink(std::uint64_t nSeed, std::vector<Event> aEvents, const QString& cCheck, int nReplays)
{
    auto failsAt = [&](const std::vector<Event>& a) -> std::optional<std::size_t> {
        Session s(nSeed);
        const std::optional<Failure> f = s.replay(a);
        // A failure of another check counts as none, so a cut cannot lead over to a different
        // fault.
        if (f && f->cCheck == cCheck)
            return f->nEvent;
        return std::nullopt;
    };
    const std::optional<std::size_t> nFirst = failsAt(aEvents);
    if (!nFirst)
        return aEvents;
    aEvents.resize(*nFirst + 1);
    std::size_t nChunk = std::max<std::size_t>(1, aEvents.size() / 2);
    for (;;) {
        bool bCut = false;
        for (std::size_t i = 0; i < aEvents.size() && nReplays > 0;) {
            std::vector<Event> a = aEvents;
            a.erase(a.begin() + static_cast<std::ptrdiff_t>(i),
                    a.begin() + static_cast<std::ptrdiff_t>(std::min(aEvents.size(), i + nChunk)));
            --nReplays;
            if (const std::optional<std::size_t> k = failsAt(a)) {
                a.resize(std::min(a.size(), *k + 1));
                aEvents = std::move(a);
                bCut = true;
            } else {
                // Moves on only when the chunk was needed; after a cut i stays, since the
                // following events have moved up to it.
                i += nChunk;
            }
        }
        if (nReplays <= 0 || (nChunk == 1 && !bCut))
            break;
        // The chunk is halved only after a pass without a cut: an uncut list of 10 is tried with
        // 5, then 2, then 1.
        if (!bCut)
            nChunk = std::max<std::size_t>(1, nChunk / 2);
    }
    return aEvents;
}

QStringList answerNames()
{
    QStringList a;
    for (const NameAnswer& n : kNames)
        if (n.cUtf8)
            a << QString::fromUtf8(n.cUtf8);
    for (const char* c : kStoredNames)
        a << QString::fromUtf8(c);
    return a;
}

long residentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> aLines = f.readAll().split('\n');
    // A line holding "VmRSS:", blanks and "5120 kB" gives 5120: the blanks are trimmed and the
    // unit is split off.
    for (const QByteArray& l : aLines)
        if (l.startsWith("VmRSS:"))
            return l.mid(6).trimmed().split(' ').front().toLong();
    return 0;
}

std::uint64_t sessionSeed(std::uint64_t nSeed, long nIndex)
{
    // Seed 1 starts at 1000003 and seed 2 at 2000006, so their inputs stay apart while nIndex is
    // between 0 and 1000002.
    return splitmix(nSeed * 1000003u + static_cast<std::uint64_t>(nIndex));
}

} // namespace driver
