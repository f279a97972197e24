// Settings store over QSettings. Every value goes in and out as text, so a
// value reads back exactly as it was written whatever characters it holds.
#include "platform/settingsstore.h"

#include <QSettings>
#include <cstdio>

namespace platform {

NativeStore::NativeStore(QString cIniFile)
    : cFile(std::move(cIniFile))
{
}

NativeStore::~NativeStore() = default;

QSettings& NativeStore::settingsFor(const QString& cApp)
{
    auto it = hOpen.find(cApp);
    if (it == hOpen.end()) {
        auto s = cFile.isEmpty() ? std::make_shared<QSettings>(QSettings::NativeFormat, QSettings::UserScope, cApp)
                                 : std::make_shared<QSettings>(cFile, QSettings::IniFormat);
        it = hOpen.insert(cApp, std::move(s));
    }
    return **it;
}

QString NativeStore::read(const QString& cApp, const QString& cSection, const QString& cKey)
{
    const QVariant v = settingsFor(cApp).value(cSection + QLatin1Char('/') + cKey);
    return v.isValid() ? v.toString() : QString();
}

void NativeStore::write(const QString& cApp, const QString& cSection, const QString& cKey, const QString& cValue)
{
    settingsFor(cApp).setValue(cSection + QLatin1Char('/') + cKey, cValue);
}

bool NativeStore::flush()
{
    bool bOk = true;
    for (const auto& s : std::as_const(hOpen)) {
        s->sync();
        if (s->status() != QSettings::NoError) {
            bOk = false;
            std::fprintf(stderr, "kelvarin: could not save the settings to %s\n",
                         qPrintable(s->fileName()));
        }
    }
    return bOk;
}

QString MemoryStore::path(const QString& cApp, const QString& cSection, const QString& cKey)
{
    return cApp + QLatin1Char('\n') + cSection + QLatin1Char('\n') + cKey;
}

QString MemoryStore::read(const QString& cApp, const QString& cSection, const QString& cKey)
{
    return hValues.value(path(cApp, cSection, cKey));
}

void MemoryStore::write(const QString& cApp, const QString& cSection, const QString& cKey, const QString& cValue)
{
    aWrites << cSection + QLatin1Char('/') + cKey;
    hValues.insert(path(cApp, cSection, cKey), cValue);
}

bool MemoryStore::contains(const QString& cApp, const QString& cSection, const QString& cKey) const
{
    return hValues.contains(path(cApp, cSection, cKey));
}

void MemoryStore::remove(const QString& cApp, const QString& cSection, const QString& cKey)
{
    hValues.remove(path(cApp, cSection, cKey));
}

} // namespace platform
