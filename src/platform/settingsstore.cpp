// Settings store over QSettings. Every value goes in and out as text, so a
// value reads back exactly as it was written whatever characters it holds.
#include "platform/settingsstore.h"

#include <QFile>
#include <QSettings>
#include <cstdio>
#include <optional>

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

namespace {

// The text of a value as it stands in an INI file. QSettings reads a value
// with commas as a list of texts and one that starts with "@" as a value of
// another kind, and turns neither back into the text that was typed; an
// edited file may hold either (a name "Smith, John"). Plain text is taken
// here as it stands; a value with quotes, escapes or a comment is left to
// QSettings. Of keys given twice the last counts, as for QSettings.
std::optional<QString> plainText(const QString& cFile, const QString& cSection, const QString& cKey)
{
    QFile f(cFile);
    if (cFile.isEmpty() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<QString> found;
    QString cGroup;
    while (!f.atEnd()) {
        const QString cLine = QString::fromUtf8(f.readLine()).trimmed();
        if (cLine.startsWith(QLatin1Char('[')) && cLine.endsWith(QLatin1Char(']'))) {
            cGroup = cLine.mid(1, cLine.size() - 2).trimmed();
            continue;
        }
        const qsizetype nEq = cLine.indexOf(QLatin1Char('='));
        if (nEq < 0 || cGroup != cSection || cLine.left(nEq).trimmed() != cKey)
            continue;
        const QString cValue = cLine.mid(nEq + 1).trimmed();
        if (cValue.contains(QLatin1Char('"')) || cValue.contains(QLatin1Char('\\')) || cValue.contains(QLatin1Char(';')))
            found.reset();
        else
            found = cValue;
    }
    return found;
}

// Whether reading the file afresh gives back every value held in s.
bool readsBack(const QSettings& s)
{
    QSettings check(s.fileName(), s.format());
    if (check.status() != QSettings::NoError)
        return false;
    const QStringList aKeys = s.allKeys();
    for (const QString& cKey : aKeys)
        if (check.value(cKey) != s.value(cKey))
            return false;
    return true;
}

} // namespace

QString NativeStore::read(const QString& cApp, const QString& cSection, const QString& cKey)
{
    QSettings& s = settingsFor(cApp);
    const QVariant v = s.value(cSection + QLatin1Char('/') + cKey);
    if (!v.isValid())
        return QString();
    if (v.metaType().id() != QMetaType::QString) {
        if (const std::optional<QString> c = plainText(s.fileName(), cSection, cKey))
            return *c;
        if (v.metaType().id() == QMetaType::QStringList)
            return v.toStringList().join(QLatin1String(", "));
    }
    return v.toString();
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
        // status() keeps the first error met: a file that could not be
        // parsed when it was read says FormatError even after a good write,
        // which replaces it with a clean one. Such a save counts when the
        // file now gives every value back.
        if (s->status() != QSettings::NoError && !(s->status() == QSettings::FormatError && readsBack(*s))) {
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
