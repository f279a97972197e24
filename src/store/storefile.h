// SPDX-License-Identifier: MIT
// The store's file itself: reading its bytes, the scratch files beside it,
// and putting a new file in its place.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace store {

// What a read of the store's file gave: its bytes, none when there is no
// file, and why it could not be read when it could not.
struct StoreFile {
    std::optional<QByteArray> oText;
    QString cWhy;
};
StoreFile readStoreFile(const QString& cPath, qint64 nMaxBytes);

// A name for a scratch file beside cBeside never used before by this
// process: "<cBeside>.scratch-<process>-<count>". Whatever a killed save
// leaves has a name of this kind or QSaveFile's, "<file>.XXXXXX".
QString scratchName(const QString& cBeside);

// Removes the scratch files that saves killed meanwhile left beside the
// store's file cPath (and beside the file a link leads to): those of
// processes that no longer run, and QSaveFile's older than nOlderMs. Called
// by a save that holds the lock.
void removeLeftScratch(const QString& cPath, int nOlderMs);

// How a new file went in place of the store's file.
struct Replaced {
    enum class How {
        Exchanged, // atomically, and oDisplaced is the file it replaced (none for none)
        Moved,     // renamed over it: what it replaced is gone unseen
        Refused,   // not at all: only a move was possible, and bRefuseMove was set
        Failed,    // not at all: cWhy says why
    };
    How eHow = How::Failed;
    std::optional<QByteArray> oDisplaced;
    QString cWhy;
};
// Writes cText to a scratch file beside the file cPath leads to, with its
// permissions, and puts it in its place: by an exchange where the file
// system has one (Linux's renameat2), otherwise, unless bRefuseMove, by a
// rename. A link stays a link, and the file it leads to is replaced.
Replaced replaceFile(const QString& cPath, const QByteArray& cText, bool bRefuseMove);

} // namespace store
