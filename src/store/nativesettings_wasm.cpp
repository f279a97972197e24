// SPDX-License-Identifier: MIT
// The native store in a browser: the page's localStorage, which QSettings'
// native format writes there, one entry a value under
// "qt-v0-<app key>--<section>/<key>". Its writes are synchronous and quick,
// and every read asks localStorage itself, so a save re-reads what another
// tab of the page has written meanwhile.
#include "store/nativesettings.h"

#include <QSettings>
#include <emscripten.h>

namespace store {

namespace {

// True when the page may keep values: a browser with storage switched off
// for the page throws at the first touch, and one whose storage is full
// throws at a write.
EM_JS(int, kq_local_storage_works, (), {
    try {
        const k = "qt-v0-kelvarin-probe";
        window.localStorage.setItem(k, "1");
        window.localStorage.removeItem(k);
        return 1;
    } catch (e) {
        return 0;
    }
});

} // namespace

std::shared_ptr<QSettings> openNativeSettings(const QString& cApp)
{
    if (kq_local_storage_works())
        return std::make_shared<QSettings>(QSettings::NativeFormat, QSettings::UserScope, cApp);
    // Never read or written (the store is refused), but a QSettings must
    // not touch a localStorage that throws.
    return std::make_shared<QSettings>(QStringLiteral("/refused/") + cApp + QStringLiteral(".ini"),
                                       QSettings::IniFormat);
}

QString nativeStoreRefusal()
{
    return kq_local_storage_works() ? QString()
                                    : QStringLiteral("the browser keeps no storage for this page (it is switched off, "
                                                     "or full)");
}

QString nativeStoreName(const QString&)
{
    return QStringLiteral("this browser's storage for the page");
}

} // namespace store
