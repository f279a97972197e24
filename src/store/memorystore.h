// SPDX-License-Identifier: MIT
// A store held in memory, for tests and tools. Saves are written where they
// are asked for, unless the store is made with twins: then each twin is a
// store of its own on the same values, with a lock between them that each
// save holds for its life, and a commit that takes nCommitMs, as a slow
// disk's would. That is what the saving thread's tests run on.
#pragma once

#include "store/settingsstore.h"

#include <QHash>
#include <QStringList>
#include <memory>

namespace store {

class MemoryStore final : public SettingsStore {
public:
    MemoryStore();
    // A store whose twins share its values and its lock; each commit takes
    // nCommitMs.
    static std::unique_ptr<MemoryStore> withTwins(int nCommitMs);

    QString read(const QString& cApp, const QString& cSection, const QString& cKey) override;
    std::unique_ptr<Save> beginSave(const QString& cApp, int nWaitMs, Lock lock = Lock::Needed) override;
    QString unusable(const QString&) override;
    QString location(const QString&) override { return QStringLiteral("memory"); }
    std::unique_ptr<SettingsStore> twin() const override;

    // What tests make of the store: one that refuses every save, or one that
    // cannot be used at all, for the reason given.
    void setFailing(bool bFailing);
    void setUnusable(const QString& cWhy);

    // The values as they are, for tests: written at once, no save.
    void write(const QString& cApp, const QString& cSection, const QString& cKey, const QString& cValue);
    bool contains(const QString& cApp, const QString& cSection, const QString& cKey) const;
    void remove(const QString& cApp, const QString& cSection, const QString& cKey);
    // "Section/Key" of the first writes, in order: the first kLoggedWrites,
    // so that a long run, which saves at every change, keeps its memory flat.
    static constexpr qsizetype kLoggedWrites = 1000;
    QStringList writes() const;
    // How many saves were committed, and how many of them without the lock.
    int commits() const;
    int commitsWithoutLock() const;

    struct Shared;

private:
    explicit MemoryStore(std::shared_ptr<Shared> p);
    std::shared_ptr<Shared> pShared;
};

} // namespace store
