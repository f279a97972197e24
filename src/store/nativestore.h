// SPDX-License-Identifier: MIT
// The host's native store: on Linux $XDG_CONFIG_HOME/<app key>.conf (default
// ~/.config), with the section as the group; on Windows the per-user
// registry. Given a file, an INI file there instead.
//
// A file store is read by QSettings and laid out in QSettings' own INI form,
// but QSettings never writes it: its sync() waits without any bound for
// "<file>.lock". A save takes the game's lock, "<file>.savelock", and that
// one, each with a bounded wait, reads the file's bytes, and puts its new
// file in their place by an exchange that hands back the file it replaced
// (see Save::Commit): a file that is not the one the save read was written
// by a copy that did not wait for the lock, and is merged again.
#pragma once

#include "store/settingsstore.h"

#include <QHash>
#include <QStringList>
#include <memory>

class QSettings;

namespace store {

class NativeStore final : public SettingsStore {
public:
    NativeStore();
    explicit NativeStore(QString cIniFile);
    ~NativeStore() override;

    QString read(const QString& cApp, const QString& cSection, const QString& cKey) override;
    std::unique_ptr<Save> beginSave(const QString& cApp, int nWaitMs, Lock lock = Lock::Needed) override;
    QString unusable(const QString& cApp) override;
    QString location(const QString& cApp) override;
    std::unique_ptr<SettingsStore> twin() const override;

    // A lock held longer than this belongs to a copy that hangs, is stopped
    // or died without removing it, and is taken over, whether or not its
    // holder still runs. A save of the game's store takes milliseconds.
    static constexpr int kStaleLockMs = 10000;
    // The game's own store is some 200 bytes. A file larger than this is not
    // the game's store, and reading it would cost its size many times over.
    static constexpr qint64 kMaxStoreBytes = 1024 * 1024;

    // The file that holds the store of cApp, empty where it is not a file.
    QString file(const QString& cApp) const;

    struct View;

private:
    QString cFile;
    QHash<QString, std::shared_ptr<View>> hRead; // what the start read, one an application
};

// Where the native store keeps an application key's values: the file's path,
// or on Windows the registry key.
QString nativeStorePlace(const QString& cApp);

} // namespace store
