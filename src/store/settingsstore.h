// SPDX-License-Identifier: MIT
// The per-user settings store: text values addressed by application key,
// section and key. Reading an absent key gives empty text.
//
// Several copies of the game may share one store. A save therefore takes the
// store's lock, reads what the store holds now, and writes the merged values
// before it lets go (lockForSave, read, write, flush, unlock). Nothing is
// written without the lock: a save that cannot have it waits for a later try.
#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

class QSettings;

namespace store {

class StoreLock;

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual QString read(const QString& cApp, const QString& cSection, const QString& cKey) = 0;
    virtual void write(const QString& cApp, const QString& cSection, const QString& cKey, const QString& cValue) = 0;
    // Makes the writes so far permanent. False when they could not be kept;
    // the store has then said so on standard error, and failure() says why.
    virtual bool flush() = 0;

    // Why the store of cApp cannot be used at all, in a few words, or empty
    // text when it can: its file is a FIFO, a socket, a device or a folder,
    // directly or through a link. Such a store must not be opened: reading a
    // FIFO waits for a writer, and a save would replace the node by a file.
    virtual QString unusable(const QString& /*cApp*/) { return QString(); }
    // The file that holds the store of cApp, for messages; empty where the
    // store is not a file.
    virtual QString location(const QString& /*cApp*/) { return QString(); }
    // Takes the locks beside the store of cApp for one read-merge-write,
    // waiting at most nWaitMs, and forgets what was read and written before,
    // so that the reads that follow give what the store holds now. False
    // when another copy holds a lock: nothing may then be written. A lock
    // file that cannot be made at all does not stop the save; its flush
    // then says why the folder takes nothing.
    virtual bool lockForSave(const QString& /*cApp*/, int /*nWaitMs*/) { return true; }
    virtual void unlock() {}
    // True when the last flush wrote nothing because another copy took the
    // lock over meanwhile (this copy held it past the stale time): the
    // save must begin again, under a lock of its own.
    virtual bool lockLost() const { return false; }
    // Why the last flush failed, in a few words; the same cause gives the
    // same words.
    virtual QString failure() const { return QString(); }
    // A store of its own on the same place, for a thread that saves beside
    // the event thread; none where saving never waits (a store in memory).
    virtual std::unique_ptr<SettingsStore> twin() const { return nullptr; }
};

// The host's native store: on Linux $XDG_CONFIG_HOME/<app key>.conf (default
// ~/.config), with the section as the group; on Windows the per-user registry,
// on macOS the user's preferences. Given a file, an INI file there instead.
class NativeStore final : public SettingsStore {
public:
    NativeStore();
    explicit NativeStore(QString cIniFile);
    ~NativeStore() override;

    QString read(const QString& cApp, const QString& cSection, const QString& cKey) override;
    void write(const QString& cApp, const QString& cSection, const QString& cKey, const QString& cValue) override;
    bool flush() override;
    QString unusable(const QString& cApp) override;
    QString location(const QString& cApp) override;
    bool lockForSave(const QString& cApp, int nWaitMs) override;
    void unlock() override;
    bool lockLost() const override { return bLost; }
    QString failure() const override { return cFailure; }
    std::unique_ptr<SettingsStore> twin() const override;

    // A lock held longer than this belongs to a copy that hangs, is stopped
    // or died without removing it, and is taken over, whether or not its
    // holder still runs. A save of the game's store takes milliseconds.
    static constexpr int kStaleLockMs = 10000;
    // The game's own store is some 200 bytes. A file larger than this is not
    // the game's store, and reading it would cost its size many times over.
    static constexpr qint64 kMaxStoreBytes = 1024 * 1024;

private:
    QSettings& settingsFor(const QString& cApp);
    bool writeFile(const QString& cApp, const QString& cPath, const QList<QPair<QString, QString>>& aValues);
    void fail(const QString& cPath, const QString& cWhy);

    QString cFile;
    QHash<QString, std::shared_ptr<QSettings>> hOpen;        // read only, never written through
    QHash<QString, QList<QPair<QString, QString>>> hWritten; // "Section/Key" and text, since the last flush
    std::unique_ptr<StoreLock> pSaveLock;                    // the game's own lock, "<file>.savelock"
    std::unique_ptr<StoreLock> pQtLock;                      // the one QSettings takes, "<file>.lock"
    bool bLost = false;
    QString cFailure;
    QStringList aRefused; // applications whose store unusable() found unusable
};

// Where the native store keeps an application key's values: the file's path,
// or on Windows the registry key.
QString nativeStorePlace(const QString& cApp);

// A store held in memory, for tests and tools.
class MemoryStore final : public SettingsStore {
public:
    QString read(const QString& cApp, const QString& cSection, const QString& cKey) override;
    void write(const QString& cApp, const QString& cSection, const QString& cKey, const QString& cValue) override;
    bool flush() override;
    QString unusable(const QString&) override { return cUnusable; }
    QString location(const QString&) override { return QStringLiteral("memory"); }
    QString failure() const override { return bFailing ? QStringLiteral("it cannot be written") : QString(); }

    // What tests make of the store: one that refuses every save, or one that
    // cannot be used at all, for the reason given.
    bool bFailing = false;
    QString cUnusable;

    bool contains(const QString& cApp, const QString& cSection, const QString& cKey) const;
    void remove(const QString& cApp, const QString& cSection, const QString& cKey);
    // "Section/Key" of the first writes, in order: the first kLoggedWrites,
    // so that a long run, which saves at every change, keeps its memory flat.
    static constexpr qsizetype kLoggedWrites = 1000;
    const QStringList& writes() const { return aWrites; }

private:
    static QString path(const QString& cApp, const QString& cSection, const QString& cKey);
    QHash<QString, QString> hValues;
    QStringList aWrites;
};

} // namespace store
