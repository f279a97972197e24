// SPDX-License-Identifier: MIT
// The store as the tests expect it, written here by hand once (never taken
// from the game's own tables): its application key, its keys in the order
// the game writes them, and what a first run writes. And two full sets of
// stored values, for the tests that kill a saving game: the values a store
// holds before the save (the first run's) and the ones the game saves. They
// differ in every key, and the new name is long, so that a save takes long
// enough to be cut in the middle.
#pragma once

#include "scores/settings.h"
#include "store/settingsstore.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>

namespace savevalues {

inline const QString kApp = QStringLiteral("Kelvarin_QX1");
inline const QString kStartup = QStringLiteral("Startup");
inline const QString kList = QStringLiteral("List");

// Section/key of every value the game keeps, in the order it writes them.
inline const QStringList kKeys {"Startup/First", "Startup/Level", "Startup/Flash", "Startup/Pre", "Startup/Name",
                                "List/N1",       "List/N2",       "List/N3",       "List/N4",     "List/S1",
                                "List/S2",       "List/S3",       "List/S4"};

// What a first run writes, key by key of kKeys.
inline const QStringList kFirstRun {"No",  "0",    "True",  "True",  "Your Name Here", "Vesk", "Oru",
                                    "Iba", "Dorn", "25243", "10370", "7200",           "1200"};
// The first run's table as "name score" rows, ranks 1 to 4.
inline const QStringList kFirstRunTable {"Vesk 25243", "Oru 10370", "Iba 7200", "Dorn 1200"};

// A table from "name score" rows, ranks 1 to 4, and back.
inline scores::Table tableOf(const QStringList& a)
{
    scores::Table t;
    for (int k = 1; k <= 4; ++k)
        t[k] = {a[k - 1].section(' ', 0, -2), a[k - 1].section(' ', -1)};
    return t;
}

inline QStringList rowsOf(const scores::Table& t)
{
    QStringList a;
    for (int k = 1; k <= 4; ++k)
        a << t[k].cName + ' ' + t[k].cScore;
    return a;
}

inline QStringList oldValues()
{
    return kFirstRun;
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
