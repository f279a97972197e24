// SPDX-License-Identifier: MIT
// The store in memory and its saves.
#include "store/memorystore.h"

#include <QList>
#include <QPair>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace store {

namespace {

QString path(const QString& cApp, const QString& cSection, const QString& cKey)
{
    return cApp + QLatin1Char('\n') + cSection + QLatin1Char('\n') + cKey;
}

} // namespace

struct MemoryStore::Shared {
    mutable std::mutex m;           // everything below
    std::condition_variable cvFree; // the store's lock let go
    bool bHeld = false;             // the store's lock, held by a save for its life
    bool bTwinned = false;          // twins share this state
    int nCommitMs = 0;
    bool bFailing = false;
    QString cUnusable;
    QHash<QString, QString> hValues;
    QStringList aWrites;
    int nCommits = 0;
    int nWithoutLock = 0;
};

namespace {

class MemorySave final : public Save {
public:
    MemorySave(std::shared_ptr<MemoryStore::Shared> p, bool bLocked)
        : pShared(std::move(p))
        , bLocked(bLocked)
    {}
    ~MemorySave() override
    {
        if (!bLocked || !pShared->bTwinned)
            return;
        {
            std::lock_guard l(pShared->m);
            pShared->bHeld = false;
        }
        pShared->cvFree.notify_all();
    }

    QString read(const QString& cApp, const QString& cSection, const QString& cKey) override
    {
        const QString c = path(cApp, cSection, cKey);
        for (qsizetype i = aWritten.size() - 1; i >= 0; --i)
            if (aWritten[i].first == c)
                return aWritten[i].second;
        std::lock_guard l(pShared->m);
        return pShared->hValues.value(c);
    }
    void write(const QString& cApp, const QString& cSection, const QString& cKey, const QString& cValue) override
    {
        aWritten.append({path(cApp, cSection, cKey), cValue});
    }
    Commit commit() override
    {
        if (pShared->nCommitMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pShared->nCommitMs));
        std::lock_guard l(pShared->m);
        if (pShared->bFailing)
            return Commit::Failed;
        for (const auto& kv : std::as_const(aWritten)) {
            if (pShared->aWrites.size() < MemoryStore::kLoggedWrites)
                pShared->aWrites << kv.first.section(QLatin1Char('\n'), 1).replace(QLatin1Char('\n'), QLatin1Char('/'));
            pShared->hValues.insert(kv.first, kv.second);
        }
        aWritten.clear();
        ++pShared->nCommits;
        if (!bLocked)
            ++pShared->nWithoutLock;
        return Commit::Written;
    }
    bool locked() const override { return bLocked; }
    QString failure() const override
    {
        std::lock_guard l(pShared->m);
        return pShared->bFailing ? QStringLiteral("it cannot be written") : QString();
    }

private:
    std::shared_ptr<MemoryStore::Shared> pShared;
    bool bLocked;
    QList<QPair<QString, QString>> aWritten;
};

} // namespace

MemoryStore::MemoryStore()
    : pShared(std::make_shared<Shared>())
{}

MemoryStore::MemoryStore(std::shared_ptr<Shared> p)
    : pShared(std::move(p))
{}

std::unique_ptr<MemoryStore> MemoryStore::withTwins(int nCommitMs)
{
    auto p = std::make_shared<Shared>();
    p->bTwinned = true;
    p->nCommitMs = nCommitMs;
    return std::unique_ptr<MemoryStore>(new MemoryStore(std::move(p)));
}

std::unique_ptr<SettingsStore> MemoryStore::twin() const
{
    if (!pShared->bTwinned)
        return nullptr;
    return std::unique_ptr<SettingsStore>(new MemoryStore(pShared));
}

std::unique_ptr<Save> MemoryStore::beginSave(const QString&, int nWaitMs, Lock lock)
{
    // A store without twins has one user at a time: its lock is always free.
    bool bLocked = true;
    if (pShared->bTwinned) {
        std::unique_lock l(pShared->m);
        bLocked = pShared->cvFree.wait_for(l, std::chrono::milliseconds(std::max(nWaitMs, 0)),
                                           [&] { return !pShared->bHeld; });
        if (bLocked)
            pShared->bHeld = true;
    }
    if (!bLocked && lock == Lock::Needed)
        return nullptr;
    return std::make_unique<MemorySave>(pShared, bLocked);
}

QString MemoryStore::read(const QString& cApp, const QString& cSection, const QString& cKey)
{
    std::lock_guard l(pShared->m);
    return pShared->hValues.value(path(cApp, cSection, cKey));
}

QString MemoryStore::unusable(const QString&)
{
    std::lock_guard l(pShared->m);
    return pShared->cUnusable;
}

void MemoryStore::setFailing(bool bFailing)
{
    std::lock_guard l(pShared->m);
    pShared->bFailing = bFailing;
}

void MemoryStore::setUnusable(const QString& cWhy)
{
    std::lock_guard l(pShared->m);
    pShared->cUnusable = cWhy;
}

void MemoryStore::write(const QString& cApp, const QString& cSection, const QString& cKey, const QString& cValue)
{
    std::lock_guard l(pShared->m);
    if (pShared->aWrites.size() < kLoggedWrites)
        pShared->aWrites << cSection + QLatin1Char('/') + cKey;
    pShared->hValues.insert(path(cApp, cSection, cKey), cValue);
}

bool MemoryStore::contains(const QString& cApp, const QString& cSection, const QString& cKey) const
{
    std::lock_guard l(pShared->m);
    return pShared->hValues.contains(path(cApp, cSection, cKey));
}

void MemoryStore::remove(const QString& cApp, const QString& cSection, const QString& cKey)
{
    std::lock_guard l(pShared->m);
    pShared->hValues.remove(path(cApp, cSection, cKey));
}

QStringList MemoryStore::writes() const
{
    std::lock_guard l(pShared->m);
    return pShared->aWrites;
}

int MemoryStore::commits() const
{
    std::lock_guard l(pShared->m);
    return pShared->nCommits;
}

int MemoryStore::commitsWithoutLock() const
{
    std::lock_guard l(pShared->m);
    return pShared->nWithoutLock;
}

} // namespace store
