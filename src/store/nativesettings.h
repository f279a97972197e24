// SPDX-License-Identifier: MIT
// The host system's own per-user store of an application key, as QSettings
// offers it: a file on Linux, the registry on Windows, the page's
// localStorage in a browser.
#pragma once

#include <QString>
#include <memory>

class QSettings;

namespace store {

// The host's native store of cApp. On Linux $XDG_CONFIG_HOME/<cApp>.conf with
// a group for each section; on Windows the registry key
// HKEY_CURRENT_USER\Software\<cApp>, with a subkey for each section and a
// string value for each key.
std::shared_ptr<QSettings> openNativeSettings(const QString& cApp);

// Why the system keeps no store for the program at all, in a few words, or
// empty text when it does. Only a browser refuses one (storage switched off
// for the page, or full); the game then runs on the first-run values.
QString nativeStoreRefusal();

// What messages call the store where it is not a file: the registry key on
// Windows, the browser's storage for the page in a browser.
QString nativeStoreName(const QString& cApp);

// The registry key that holds the store of cApp on Windows, as messages
// name it.
inline QString registryKey(const QString& cApp)
{
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\") + cApp;
}

} // namespace store
