// SPDX-License-Identifier: MIT
// Settings store over QSettings. Every value goes in and out as text, so a
// value reads back exactly as it was written whatever characters it holds.
#include "platform/settingsstore.h"

#include "platform/nativesettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <cstdio>
#include <optional>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace platform {

NativeStore::NativeStore() = default;

NativeStore::NativeStore(QString cIniFile)
    : cFile(std::move(cIniFile))
{
}

NativeStore::~NativeStore() = default;

QSettings& NativeStore::settingsFor(const QString& cApp)
{
    auto it = hOpen.find(cApp);
    if (it == hOpen.end()) {
        auto s = cFile.isEmpty() ? openNativeSettings(cApp) : std::make_shared<QSettings>(cFile, QSettings::IniFormat);
        it = hOpen.insert(cApp, std::move(s));
    }
    return **it;
}

QString nativeStorePlace(const QString& cApp)
{
    return openNativeSettings(cApp)->fileName();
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
    if (aRefused.contains(cApp))
        return QString();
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
    if (aRefused.contains(cApp))
        return;
    settingsFor(cApp).setValue(cSection + QLatin1Char('/') + cKey, cValue);
}

bool NativeStore::flush()
{
    bool bOk = aRefused.isEmpty();
    for (const auto& s : std::as_const(hOpen)) {
        s->sync();
        // status() keeps the first error met: a file that could not be
        // parsed when it was read says FormatError even after a good write,
        // which replaces it with a clean one. Such a save counts when the
        // file now gives every value back.
        if (s->status() != QSettings::NoError && !(s->status() == QSettings::FormatError && readsBack(*s))) {
            bOk = false;
            cFailure = s->status() == QSettings::AccessError ? QStringLiteral("the file or its folder cannot be written")
                                                             : QStringLiteral("what was written does not read back");
            std::fprintf(stderr, "kelvarin: could not save the settings to %s: %s\n", qPrintable(s->fileName()),
                         qPrintable(cFailure));
        }
    }
    return bOk;
}

QString NativeStore::location(const QString& cApp)
{
    if (!cFile.isEmpty())
        return cFile;
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Where QSettings keeps a user's native store here, worked out without
    // making one: making one reads the file.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + cApp
           + QStringLiteral(".conf");
#else
    Q_UNUSED(cApp);
    return QString();
#endif
}

QString NativeStore::unusable(const QString& cApp)
{
#if defined(Q_OS_UNIX)
    const QString cPath = location(cApp);
    struct stat st {};
    // stat follows links. A file that is not there yet, or a link that leads
    // nowhere, is left to QSettings, which makes the file.
    if (cPath.isEmpty() || ::stat(QFile::encodeName(cPath).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return QString();
    // From now on the store of cApp is left alone: nothing reads or writes it.
    if (!aRefused.contains(cApp))
        aRefused << cApp;
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("it is a folder, not a file");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("it is a FIFO, not a file");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("it is a socket, not a file");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return QStringLiteral("it is a device, not a file");
    return QStringLiteral("it is not a file");
#else
    Q_UNUSED(cApp);
    return QString();
#endif
}

bool NativeStore::lockForSave(const QString& cApp, int nWaitMs)
{
    // A store read afresh: another copy may have saved since, and QSettings
    // keeps the first error it met for as long as it lives.
    hOpen.remove(cApp);
    const QString cPath = location(cApp);
    if (cPath.isEmpty() || aRefused.contains(cApp))
        return true;
    // Something else may have taken the file's place since the start.
    if (const QString cWhy = unusable(cApp); !cWhy.isEmpty()) {
        cFailure = cWhy;
        std::fprintf(stderr, "kelvarin: could not save the settings to %s: %s\n", qPrintable(cPath), qPrintable(cWhy));
        return true;
    }
    // The lock beside the file has a name of its own: QSettings takes
    // "<file>.lock" while it writes, and waiting for a lock this process
    // holds would never end.
    QDir().mkpath(QFileInfo(cPath).absolutePath());
    pLock = std::make_unique<QLockFile>(cPath + QStringLiteral(".savelock"));
    pLock->setStaleLockTime(kStaleLockMs);
    if (pLock->tryLock(nWaitMs))
        return true;
    std::fprintf(stderr, "kelvarin: %s: saving without the lock\n",
                 pLock->error() == QLockFile::LockFailedError
                     ? qPrintable(QStringLiteral("another copy of the game held the lock on %1 for %2 ms").arg(cPath).arg(nWaitMs))
                     : qPrintable(QStringLiteral("could not make the lock file beside %1").arg(cPath)));
    pLock.reset();
    return false;
}

void NativeStore::unlock()
{
    pLock.reset();
}

bool MemoryStore::flush()
{
    return !bFailing;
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
    if (aWrites.size() < kLoggedWrites)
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
