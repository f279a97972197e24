// SPDX-License-Identifier: MIT
// Settings store over QSettings. Every value goes in and out as text, so a
// value reads back exactly as it was written whatever characters it holds.
//
// QSettings reads the file, and lays out what is written in its own INI
// form, but never writes the store itself: its sync() waits without any
// bound for "<file>.lock". The file is replaced through QSaveFile instead,
// under the game's lock and that one, each taken with a bounded wait.
#include "store/settingsstore.h"

#include "platform/messages.h"
#include "store/nativesettings.h"
#include "store/storelock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <cstdio>
#include <optional>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#endif

namespace store {

NativeStore::NativeStore() = default;

NativeStore::NativeStore(QString cIniFile)
    : cFile(std::move(cIniFile))
{}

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
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Without opening the store: a QSettings would read the whole file.
    return NativeStore().location(cApp);
#else
    return openNativeSettings(cApp)->fileName();
#endif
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
        if (cValue.contains(QLatin1Char('"')) || cValue.contains(QLatin1Char('\\'))
            || cValue.contains(QLatin1Char(';')))
            found.reset();
        else
            found = cValue;
    }
    return found;
}

// Removes the scratch files beside the store of processes that no longer
// run, with the locks QSettings left beside them.
void removeDeadScratch(const QFileInfo& fi)
{
#if defined(Q_OS_UNIX)
    QDir d = fi.absoluteDir();
    const QString cStart = fi.fileName() + QStringLiteral(".scratch-");
    const QStringList aFiles = d.entryList({cStart + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
    for (const QString& c : aFiles) {
        bool bOk = false;
        const qint64 nPid = c.mid(cStart.size()).section(QLatin1Char('.'), 0, 0).toLongLong(&bOk);
        if (bOk && nPid > 0 && ::kill(static_cast<pid_t>(nPid), 0) != 0 && errno == ESRCH)
            d.remove(c);
    }
#else
    Q_UNUSED(fi);
#endif
}

} // namespace

QString NativeStore::read(const QString& cApp, const QString& cSection, const QString& cKey)
{
    if (aRefused.contains(cApp))
        return QString();
    const QString cPath = cSection + QLatin1Char('/') + cKey;
    // What this store wrote and has not yet replaced the file with reads
    // back as written, as from QSettings.
    const auto itWritten = hWritten.constFind(cApp);
    if (itWritten != hWritten.cend())
        for (qsizetype i = itWritten->size() - 1; i >= 0; --i)
            if (itWritten->at(i).first == cPath)
                return itWritten->at(i).second;
    QSettings& s = settingsFor(cApp);
    const QVariant v = s.value(cPath);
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
    hWritten[cApp].append({cSection + QLatin1Char('/') + cKey, cValue});
}

void NativeStore::fail(const QString& cPath, const QString& cWhy)
{
    cFailure = cWhy;
    platform::tellError(QStringLiteral("could not save the settings to %1: %2").arg(cPath, cWhy));
}

bool NativeStore::writeFile(const QString& cApp, const QString& cPath, const QList<QPair<QString, QString>>& aValues)
{
    const QString cUnwritable = QStringLiteral("the file or its folder cannot be written");
    // The file's keys as QSettings read them, the game's over them, laid
    // out by QSettings in a scratch file beside the store, named for this
    // process, whose own lock nobody else takes. The scratch files of copies
    // killed in a save are removed under the game's lock.
    const QFileInfo fi(cPath);
    QDir().mkpath(fi.absolutePath());
    const QString cScratch = cPath + QStringLiteral(".scratch-%1").arg(QCoreApplication::applicationPid());
    if (pSaveLock)
        removeDeadScratch(fi);
    QFile::remove(cScratch);
    bool bLaidOut = false;
    {
        QSettings out(cScratch, QSettings::IniFormat);
        // QSettings keeps what it read of a file for the whole process: a
        // scratch used before starts from nothing.
        out.clear();
        QSettings& in = settingsFor(cApp);
        const QStringList aKeys = in.allKeys();
        for (const QString& cKey : aKeys)
            out.setValue(cKey, in.value(cKey));
        for (const auto& kv : aValues)
            out.setValue(kv.first, kv.second);
        out.sync();
        bLaidOut = out.status() == QSettings::NoError;
    }
    QFile made(cScratch);
    if (!bLaidOut || !made.open(QIODevice::ReadOnly)) {
        QFile::remove(cScratch);
        fail(cPath, cUnwritable);
        return false;
    }
    const QByteArray cText = made.readAll();
    made.close();
    made.remove();

    // QSaveFile writes beside the file (beside a link's target) and renames
    // the new file into its place: a reader sees the old file or the new
    // one, never a part.
    QSaveFile f(cPath);
    if (!f.open(QIODevice::WriteOnly) || f.write(cText) != cText.size()) {
        f.cancelWriting();
        fail(cPath, cUnwritable);
        return false;
    }
    // A copy that was stopped while it held the lock past the stale time
    // has had it taken over, and the other copy may have saved since: what
    // this one merged is then old, and must not replace the file.
    if ((pSaveLock && !pSaveLock->stillHeld()) || (pQtLock && !pQtLock->stillHeld())) {
        f.cancelWriting();
        bLost = true;
        cFailure = QStringLiteral("another copy of the game took the lock over");
        return false;
    }
    if (!f.commit()) {
        fail(cPath, cUnwritable);
        return false;
    }
    return true;
}

bool NativeStore::flush()
{
    bool bOk = aRefused.isEmpty();
    bLost = false;
    for (auto it = hWritten.begin(); it != hWritten.end();) {
        const QString cApp = it.key();
        const QString cPath = location(cApp);
        bool bKept = false;
        if (aRefused.contains(cApp)) {
            bKept = false;
        } else if (cPath.isEmpty()) {
            // A store that is not a file (the registry): QSettings writes it.
            QSettings& s = settingsFor(cApp);
            for (const auto& kv : std::as_const(*it))
                s.setValue(kv.first, kv.second);
            s.sync();
            bKept = s.status() == QSettings::NoError;
            if (!bKept)
                fail(s.fileName(), QStringLiteral("the store cannot be written"));
        } else {
            bKept = writeFile(cApp, cPath, *it);
        }
        if (bKept) {
            // Read afresh when next asked: the file is what was written.
            hOpen.remove(cApp);
            it = hWritten.erase(it);
        } else {
            bOk = false;
            ++it;
        }
    }
    return bOk;
}

std::unique_ptr<SettingsStore> NativeStore::twin() const
{
    return std::make_unique<NativeStore>(cFile);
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
    // nowhere, is left to the save, which makes the file.
    if (cPath.isEmpty() || ::stat(QFile::encodeName(cPath).constData(), &st) != 0
        || (S_ISREG(st.st_mode) && st.st_size <= kMaxStoreBytes))
        return QString();
    // From now on the store of cApp is left alone: nothing reads or writes it.
    if (!aRefused.contains(cApp))
        aRefused << cApp;
    if (S_ISREG(st.st_mode))
        return QStringLiteral("it is %1 bytes long, more than the %2 bytes a settings file of the game can be")
            .arg(qint64(st.st_size))
            .arg(kMaxStoreBytes);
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
    // A store read afresh: another copy may have saved since.
    hOpen.remove(cApp);
    hWritten.remove(cApp);
    unlock();
    const QString cPath = location(cApp);
    if (cPath.isEmpty() || aRefused.contains(cApp))
        return true;
    // Something else may have taken the file's place since the start.
    if (const QString cWhy = unusable(cApp); !cWhy.isEmpty()) {
        fail(cPath, cWhy);
        return true;
    }
    // The game's lock, which every copy takes for its whole read, merge and
    // write; then the one QSettings takes while it writes, so that a copy
    // that writes through QSettings waits for this one, and this one for it.
    QDir().mkpath(QFileInfo(cPath).absolutePath());
    pSaveLock = std::make_unique<StoreLock>(cPath + QStringLiteral(".savelock"));
    const StoreLock::Taken t = pSaveLock->take(nWaitMs, kStaleLockMs);
    if (t != StoreLock::Taken::Yes) {
        pSaveLock.reset();
        return t == StoreLock::Taken::NoPlace;
    }
    pQtLock = std::make_unique<StoreLock>(cPath + QStringLiteral(".lock"));
    const StoreLock::Taken tQt = pQtLock->take(nWaitMs, kStaleLockMs);
    if (tQt == StoreLock::Taken::Busy) {
        unlock();
        return false;
    }
    if (tQt == StoreLock::Taken::NoPlace)
        pQtLock.reset();
    return true;
}

void NativeStore::unlock()
{
    pQtLock.reset();
    pSaveLock.reset();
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

} // namespace store
