// SPDX-License-Identifier: MIT
// The native store over QSettings, and its saves. Every value goes in and out
// as text, so a value reads back exactly as it was written whatever
// characters it holds.
#include "store/nativestore.h"

#include "platform/messages.h"
#include "store/nativesettings.h"
#include "store/storefile.h"
#include "store/storelock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QSettings>
#include <QStandardPaths>
#include <optional>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace store {

namespace {

// The text of a value as it stands in an INI file. QSettings reads a value
// with commas as a list of texts and one that starts with "@" as a value of
// another kind, and turns neither back into the text that was typed; an
// edited file may hold either (a name "Smith, John"). Plain text is taken
// here as it stands; a value with quotes, escapes or a comment is left to
// QSettings. Of keys given twice the last counts, as for QSettings.
std::optional<QString> plainText(const QByteArray& cText, const QString& cSection, const QString& cKey)
{
    std::optional<QString> found;
    QString cGroup;
    for (const QByteArray& cRaw : cText.split('\n')) {
        const QString cLine = QString::fromUtf8(cRaw).trimmed();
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

QString valueText(QSettings& s, const QByteArray* pText, const QString& cSection, const QString& cKey)
{
    const QVariant v = s.value(cSection + QLatin1Char('/') + cKey);
    if (!v.isValid())
        return QString();
    if (v.metaType().id() != QMetaType::QString) {
        if (pText)
            if (const std::optional<QString> c = plainText(*pText, cSection, cKey))
                return *c;
        if (v.metaType().id() == QMetaType::QStringList)
            return v.toStringList().join(QLatin1String(", "));
    }
    return v.toString();
}

} // namespace

// What one read of the store gave: a file's bytes (none when there was no
// file) as QSettings parses them, or the registry itself.
struct NativeStore::View {
    std::optional<QByteArray> oText;
    std::shared_ptr<QSettings> pSettings;

    // The values of a file's bytes. QSettings reads only files, and keeps
    // what it read of a path for the whole process: the bytes go through a
    // scratch file in the temporary folder (the store's may be read-only) of
    // a name never used before, removed once read.
    static std::shared_ptr<View> ofText(std::optional<QByteArray> oText, const QString& cBeside)
    {
        auto p = std::make_shared<View>();
        p->oText = std::move(oText);
        const QString cScratch = scratchName(QDir::tempPath() + QStringLiteral("/kelvarin-")
                                             + QFileInfo(cBeside).fileName());
        if (p->oText) {
            QFile f(cScratch);
            if (f.open(QIODevice::WriteOnly))
                f.write(*p->oText);
        }
        p->pSettings = std::make_shared<QSettings>(cScratch, QSettings::IniFormat);
        p->pSettings->allKeys();
        QFile::remove(cScratch);
        return p;
    }
    QString read(const QString& cSection, const QString& cKey)
    {
        return valueText(*pSettings, oText ? &*oText : nullptr, cSection, cKey);
    }
};

namespace {

using View = NativeStore::View;

// What a save of the native store holds, file or registry: the values it
// read, what it wrote since, and the game's lock, which goes with it.
class NativeSave : public Save {
public:
    QString cApp;
    QString cRefused;                     // why nothing may be written, found at the start
    std::unique_ptr<StoreLock> pSaveLock; // the game's own lock
    bool bLocked = true;
    std::shared_ptr<View> pView;
    QList<QPair<QString, QString>> aWritten; // "Section/Key" and text, since the last commit
    QString cFailure;

    QString read(const QString& cReadApp, const QString& cSection, const QString& cKey) override
    {
        if (cReadApp != cApp || !cRefused.isEmpty())
            return QString();
        const QString c = cSection + QLatin1Char('/') + cKey;
        for (qsizetype i = aWritten.size() - 1; i >= 0; --i)
            if (aWritten[i].first == c)
                return aWritten[i].second;
        return pView->read(cSection, cKey);
    }
    void write(const QString& cWriteApp, const QString& cSection, const QString& cKey, const QString& cValue) override
    {
        if (cWriteApp == cApp)
            aWritten.append({cSection + QLatin1Char('/') + cKey, cValue});
    }
    bool locked() const override { return bLocked; }
    QString failure() const override { return cFailure; }

protected:
    Commit fail(const QString& cPlace, const QString& cWhy)
    {
        cFailure = cWhy;
        platform::tellError(QStringLiteral("could not save the settings to %1: %2").arg(cPlace, cWhy));
        return Commit::Failed;
    }
};

// A save of the registry (Windows): QSettings writes each value under the
// lock; the registry has no file to exchange.
class RegistrySave final : public NativeSave {
public:
    Commit commit() override
    {
        // A browser's storage that has become full: a write would throw.
        if (const QString cWhy = nativeStoreRefusal(); !cWhy.isEmpty())
            return fail(nativeStoreName(cApp), cWhy);
        QSettings& s = *pView->pSettings;
        for (const auto& kv : std::as_const(aWritten))
            s.setValue(kv.first, kv.second);
        s.sync();
        if (s.status() != QSettings::NoError)
            return fail(registryKey(cApp), QStringLiteral("the registry key cannot be written"));
        aWritten.clear();
        return Commit::Written;
    }
};

// A save of a file store: the file laid out anew and exchanged with the
// store's (see replaceFile).
class FileSave final : public NativeSave {
public:
    QString cPath;                      // the store's file
    std::unique_ptr<StoreLock> pQtLock; // the one QSettings takes, "<file>.lock"
    // The file a commit expects to replace: the one read, or after a
    // Displaced commit the one it put in; none for no file.
    std::optional<QByteArray> oExpected;

    Commit commit() override
    {
        if (!cRefused.isEmpty())
            return fail(cRefused);
        return commitFile();
    }

private:
    Commit fail(const QString& cWhy) { return NativeSave::fail(cPath, cWhy); }

    Commit commitFile()
    {
        if (!QDir().mkpath(QFileInfo(cPath).absolutePath()))
            return fail(QStringLiteral("its folder cannot be made"));
        // The file's keys as QSettings read them, the game's over them, laid
        // out by QSettings.
        QByteArray cText;
        {
            const QString cScratch = scratchName(cPath);
            bool bLaidOut = false;
            {
                QSettings out(cScratch, QSettings::IniFormat);
                QSettings& in = *pView->pSettings;
                const QStringList aKeys = in.allKeys();
                for (const QString& cKey : aKeys)
                    out.setValue(cKey, in.value(cKey));
                for (const auto& kv : std::as_const(aWritten))
                    out.setValue(kv.first, kv.second);
                out.sync();
                bLaidOut = out.status() == QSettings::NoError;
            }
            QFile made(cScratch);
            if (bLaidOut && made.open(QIODevice::ReadOnly))
                cText = made.readAll();
            else
                bLaidOut = false;
            made.close();
            QFile::remove(cScratch);
            if (!bLaidOut)
                return fail(QStringLiteral("its folder cannot be written"));
        }
        const bool bLockLost = (pSaveLock && !pSaveLock->stillHeld()) || (pQtLock && !pQtLock->stillHeld());
        const Replaced r = replaceFile(cPath, cText, bLockLost);
        switch (r.eHow) {
        case Replaced::How::Failed: return fail(r.cWhy);
        case Replaced::How::Refused:
            // A copy that was stopped while it held the lock past the stale
            // time has had it taken over, and the other copy may have saved
            // since: where the file cannot be exchanged, what this one
            // merged must not replace it.
            cFailure = r.cWhy;
            return Commit::Lost;
        case Replaced::How::Exchanged:
            aWritten.clear();
            if (!r.oDisplaced || r.oDisplaced == oExpected)
                return Commit::Written;
            // Another copy wrote between this save's read and its exchange:
            // what it wrote is read now, and this save's own file is what
            // the next exchange must hand back.
            pView = View::ofText(r.oDisplaced, cPath);
            oExpected = cText;
            return Commit::Displaced;
        case Replaced::How::Moved: aWritten.clear(); return Commit::Written;
        }
        return Commit::Written;
    }
};

} // namespace

NativeStore::NativeStore() = default;

NativeStore::NativeStore(QString cIniFile)
    : cFile(std::move(cIniFile))
{}

NativeStore::~NativeStore() = default;

QString NativeStore::file(const QString& cApp) const
{
    if (!cFile.isEmpty())
        return cFile;
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_WASM)
    // Where QSettings keeps a user's native store here, worked out without
    // making one: making one reads the file.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + cApp
           + QStringLiteral(".conf");
#else
    Q_UNUSED(cApp);
    return QString();
#endif
}

QString NativeStore::location(const QString& cApp)
{
    const QString cPath = file(cApp);
    return cPath.isEmpty() ? nativeStoreName(cApp) : cPath;
}

QString nativeStorePlace(const QString& cApp)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Without opening the store: a QSettings would read the whole file.
    return NativeStore().file(cApp);
#else
    // The registry's key as the player would type it into the registry
    // editor, without QSettings' leading backslash.
    return registryKey(cApp);
#endif
}

QString NativeStore::read(const QString& cApp, const QString& cSection, const QString& cKey)
{
    auto it = hRead.find(cApp);
    if (it == hRead.end()) {
        const QString cPath = file(cApp);
        std::shared_ptr<View> p;
        if (cPath.isEmpty()) {
            p = std::make_shared<View>();
            p->pSettings = openNativeSettings(cApp);
        } else if (!unusable(cApp).isEmpty()) {
            p = View::ofText(std::nullopt, cPath);
        } else {
            p = View::ofText(readStoreFile(cPath, kMaxStoreBytes).oText, cPath);
        }
        it = hRead.insert(cApp, std::move(p));
    }
    return (*it)->read(cSection, cKey);
}

std::unique_ptr<SettingsStore> NativeStore::twin() const
{
    return std::make_unique<NativeStore>(cFile);
}

QString NativeStore::unusable(const QString& cApp)
{
    if (cFile.isEmpty())
        if (const QString cWhy = nativeStoreRefusal(); !cWhy.isEmpty())
            return cWhy;
#if defined(Q_OS_UNIX) && !defined(Q_OS_WASM)
    const QString cPath = file(cApp);
    struct stat st {};
    // stat follows links. A file that is not there yet, or a link that leads
    // nowhere, is left to the save, which makes the file.
    if (cPath.isEmpty() || ::stat(QFile::encodeName(cPath).constData(), &st) != 0
        || (S_ISREG(st.st_mode) && st.st_size <= kMaxStoreBytes))
        return QString();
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

std::unique_ptr<Save> NativeStore::beginSave(const QString& cApp, int nWaitMs, Lock lock)
{
    const QString cPath = file(cApp);
    if (cPath.isEmpty()) {
        // The registry: the lock is a file in the per-user data folder.
        auto p = std::make_unique<RegistrySave>();
        p->cApp = cApp;
        const QString cLockDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QDir().mkpath(cLockDir);
        p->pSaveLock = std::make_unique<StoreLock>(cLockDir + QLatin1Char('/') + cApp + QStringLiteral(".savelock"));
        const StoreLock::Taken t = p->pSaveLock->take(nWaitMs, kStaleLockMs);
        if (t == StoreLock::Taken::Busy) {
            if (lock == Lock::Needed)
                return nullptr;
            p->bLocked = false;
        }
        if (t != StoreLock::Taken::Yes)
            p->pSaveLock.reset();
        p->pView = std::make_shared<View>();
        p->pView->pSettings = openNativeSettings(cApp);
        return p;
    }
    auto p = std::make_unique<FileSave>();
    p->cApp = cApp;
    p->cPath = cPath;
    // Something else may have taken the file's place since the start, or it
    // may be good again: each save looks afresh.
    if (const QString cWhy = unusable(cApp); !cWhy.isEmpty()) {
        p->cRefused = cWhy;
        p->pView = View::ofText(std::nullopt, cPath);
        return p;
    }
    // The game's lock, "<file>.savelock", which every copy takes for its
    // whole read, merge and write; then the one QSettings takes while it
    // writes, so that a copy that writes through QSettings waits for this
    // one, and this one for it.
    QDir().mkpath(QFileInfo(cPath).absolutePath());
    p->pSaveLock = std::make_unique<StoreLock>(cPath + QStringLiteral(".savelock"));
    StoreLock::Taken t = p->pSaveLock->take(nWaitMs, kStaleLockMs);
    if (t == StoreLock::Taken::Yes) {
        p->pQtLock = std::make_unique<StoreLock>(cPath + QStringLiteral(".lock"));
        const StoreLock::Taken tQt = p->pQtLock->take(nWaitMs, kStaleLockMs);
        if (tQt == StoreLock::Taken::Busy) {
            p->pQtLock.reset();
            p->pSaveLock.reset();
            t = StoreLock::Taken::Busy;
        } else if (tQt == StoreLock::Taken::NoPlace) {
            p->pQtLock.reset();
        }
    } else {
        p->pSaveLock.reset();
    }
    if (t == StoreLock::Taken::Busy) {
        if (lock == Lock::Needed)
            return nullptr;
        p->bLocked = false;
    }
    // Holding the lock, this save removes what killed saves left.
    if (t == StoreLock::Taken::Yes)
        removeLeftScratch(cPath, kStaleLockMs);
    const StoreFile f = readStoreFile(cPath, kMaxStoreBytes);
    if (!f.cWhy.isEmpty())
        p->cRefused = f.cWhy;
    p->pView = View::ofText(f.oText, cPath);
    p->oExpected = f.oText;
    return p;
}

} // namespace store
