// SPDX-License-Identifier: MIT
// The native store on Windows: the registry. QSettings given an organisation
// alone would keep it under <cApp>\OrganizationDefaults; the application key
// itself is the key a Windows player or packager looks for.
#include "store/nativesettings.h"

#include <QSettings>

namespace store {

std::shared_ptr<QSettings> openNativeSettings(const QString& cApp)
{
    return std::make_shared<QSettings>(registryKey(cApp), QSettings::NativeFormat);
}

QString nativeStoreRefusal()
{
    return QString();
}

QString nativeStoreName(const QString& cApp)
{
    return registryKey(cApp);
}

} // namespace store
