// SPDX-License-Identifier: MIT
// The per-user settings store: text values addressed by application key,
// section and key. Reading an absent key gives empty text.
//
// The interface is split by who needs what. The game's rules read and write
// values (Reader, Values). A save needs more, and gets it from a Save object
// whose life holds the store's lock: begun by the store (beginSave), read,
// written, committed, and let go when it is destroyed. A commit without the
// lock can therefore only come from a save begun for that at the end of a
// run (Lock::IfFree); nothing else writes the store.
#pragma once

#include <QString>
#include <memory>

namespace store {

// What the rules need to read the store.
class Reader {
public:
    virtual ~Reader() = default;
    virtual QString read(const QString& cApp, const QString& cSection, const QString& cKey) = 0;
};

// What the rules need to read and write values: a save.
class Values : public Reader {
public:
    virtual void write(const QString& cApp, const QString& cSection, const QString& cKey, const QString& cValue) = 0;
};

// One read-merge-write of one application key's values. Reads give what the
// store held when the save began, or, after a Displaced commit, what the
// other copy had written; writes are kept until the commit.
class Save : public Values {
public:
    enum class Commit {
        // The store holds what was written over what this save read.
        Written,
        // What was written went in, but the file it replaced was not the one
        // this save read: another copy wrote meanwhile. Reads now give what
        // that copy wrote, and the writes are forgotten: merge again, write
        // every value again and commit again.
        Displaced,
        // Nothing was written: another copy took the lock over meanwhile and
        // this store cannot tell what a write would replace. Begin again.
        Lost,
        // Nothing was written; failure() says why.
        Failed,
    };
    virtual Commit commit() = 0;
    // False for a save begun with Lock::IfFree while another copy held the
    // lock: it is written without it.
    virtual bool locked() const = 0;
    // Why the last commit failed, in a few words; the same cause gives the
    // same words.
    virtual QString failure() const = 0;
};

class SettingsStore : public Reader {
public:
    enum class Lock {
        Needed, // no save without the lock
        IfFree, // the end of a run: a save without the lock when it stays busy
    };
    // Begins a save of cApp, taking the locks beside the store and waiting
    // at most nWaitMs. Null when another copy holds a lock and lock is
    // Lock::Needed: nothing may then be written. A lock file that cannot be
    // made at all does not stop the save; its commit then says why the
    // folder takes nothing.
    virtual std::unique_ptr<Save> beginSave(const QString& cApp, int nWaitMs, Lock lock = Lock::Needed) = 0;

    // Why the store of cApp cannot be used at all, in a few words, or empty
    // text when it can: its file is a FIFO, a socket, a device or a folder,
    // directly or through a link. Such a store must not be opened: reading a
    // FIFO waits for a writer, and a save would replace the node by a file.
    virtual QString unusable(const QString& /*cApp*/) { return QString(); }
    // Where the store of cApp is, for messages: the file, the registry key,
    // or "memory".
    virtual QString location(const QString& /*cApp*/) { return QString(); }
    // A store of its own on the same place, for the saving thread: one that
    // neither shares nor waits for this one's state. None where saves run
    // where they are asked for.
    virtual std::unique_ptr<SettingsStore> twin() const { return nullptr; }
};

} // namespace store
