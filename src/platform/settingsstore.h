// The per-user settings store: text values addressed by application key,
// section and key. Reading an absent key gives empty text.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

class QSettings;

namespace platform {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual QString read(const QString& cApp, const QString& cSection, const QString& cKey) = 0;
    virtual void write(const QString& cApp, const QString& cSection, const QString& cKey, const QString& cValue) = 0;
    // Makes the writes so far permanent. False when they could not be kept;
    // the store has then said so on standard error.
    virtual bool flush() = 0;
};

// The host's native store: on Linux $XDG_CONFIG_HOME/<app key>.conf (default
// ~/.config), with the section as the group; on Windows the per-user registry,
// on macOS the user's preferences. Given a file, an INI file there instead.
class NativeStore final : public SettingsStore {
public:
    NativeStore() = default;
    explicit NativeStore(QString cIniFile);
    ~NativeStore() override;

    QString read(const QString& cApp, const QString& cSection, const QString& cKey) override;
    void write(const QString& cApp, const QString& cSection, const QString& cKey, const QString& cValue) override;
    bool flush() override;

private:
    QSettings& settingsFor(const QString& cApp);

    QString cFile;
    QHash<QString, std::shared_ptr<QSettings>> hOpen;
};

// A store held in memory, for tests and tools.
class MemoryStore final : public SettingsStore {
public:
    QString read(const QString& cApp, const QString& cSection, const QString& cKey) override;
    void write(const QString& cApp, const QString& cSection, const QString& cKey, const QString& cValue) override;
    bool flush() override { return true; }

    bool contains(const QString& cApp, const QString& cSection, const QString& cKey) const;
    void remove(const QString& cApp, const QString& cSection, const QString& cKey);
    // "Section/Key" of every write, in order.
    const QStringList& writes() const { return aWrites; }

private:
    static QString path(const QString& cApp, const QString& cSection, const QString& cKey);
    QHash<QString, QString> hValues;
    QStringList aWrites;
};

} // namespace platform
