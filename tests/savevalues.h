// SPDX-License-Identifier: MIT
// Two full sets of stored values, for the tests that kill a saving game: the
// values a store holds before the save and the ones the game saves. They
// differ in every key, and the new name is long, so that a save takes long
// enough to be cut in the middle.
#pragma once

#include "store/store.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>

namespace savevalues {

inline const QString kApp = QStringLiteral("Kelvarin_QX1");

// Section/key of every value the game keeps, in the order it writes them.
inline const QStringList kKeys {"Startup/First", "Startup/Level", "Startup/Flash", "Startup/Pre", "Startup/Name",
                                "List/N1",       "List/N2",       "List/N3",       "List/N4",     "List/S1",
                                "List/S2",       "List/S3",       "List/S4"};

inline QStringList oldValues()
{
    return {"No",  "0",    "True",  "True",  "Your Name Here", "Vesk", "Oru",
            "Iba", "Dorn", "25243", "10370", "7200",           "1200"};
}

inline QStringList newValues()
{
    return {"No",    "12",    "False", "False", QString(100000, QLatin1Char('n')) + QStringLiteral(" & = ; the end"),
            "Ilse",  "Vesk",  "Oru",   "Iba",   "31000",
            "25243", "10370", "7200"};
}

// Writes the values in one save under the store's lock; true once the
// store holds them.
inline bool write(store::SettingsStore& store, const QStringList& aValues)
{
    const std::unique_ptr<store::Save> pSave = store.beginSave(kApp, 5000);
    if (!pSave)
        return false;
    for (qsizetype i = 0; i < kKeys.size(); ++i)
        pSave->write(kApp, kKeys[i].section(QLatin1Char('/'), 0, 0), kKeys[i].section(QLatin1Char('/'), 1), aValues[i]);
    return pSave->commit() == store::Save::Commit::Written;
}

inline QStringList read(store::Reader& store)
{
    QStringList a;
    for (const QString& k : kKeys)
        a << store.read(kApp, k.section(QLatin1Char('/'), 0, 0), k.section(QLatin1Char('/'), 1));
    return a;
}

} // namespace savevalues
