// SPDX-License-Identifier: MIT
// What the desktop expects of an installed tree, shared by the install and
// the package tests: the files below the prefix (/usr in the package), the
// emblem as the icons must show it, and running the outside tools.
//
// The emblem, in cells of a quarter of the icon's width, with half a cell of
// dark grey margin all round ('L' light grey, 'M' mid grey, '.' dark grey):
//
//     L L L
//     M L M
//     M . M
#pragma once

#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstdlib>

namespace desktoptree {

inline const QString kAppId = QStringLiteral("io.github.kelvarin.KelvarinQX");

inline constexpr std::array<int, 8> kIconSizes {16, 22, 24, 32, 48, 64, 128, 256};

// The PNG icon of one size, below the prefix.
inline QString pngIcon(int n)
{
    return QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(n).arg(kAppId);
}

// Every file of an installation, as a path below the prefix, with a name for
// the test row. The package holds these and debianFiles().
inline QList<std::pair<QString, QString>> files()
{
    QList<std::pair<QString, QString>> a {
        {QStringLiteral("program kelvarin"), QStringLiteral("games/kelvarin")},
        {QStringLiteral("program kelvarin-1.2"), QStringLiteral("games/kelvarin-1.2")},
        {QStringLiteral("manual page of kelvarin"), QStringLiteral("share/man/man6/kelvarin.6.gz")},
        {QStringLiteral("manual page of kelvarin-1.2"), QStringLiteral("share/man/man6/kelvarin-1.2.6.gz")},
        {QStringLiteral("copyright"), QStringLiteral("share/doc/kelvarin-qx/copyright")},
        {QStringLiteral("changelog"), QStringLiteral("share/doc/kelvarin-qx/changelog.gz")},
        {QStringLiteral("desktop entry of kelvarin"), QStringLiteral("share/applications/%1.desktop").arg(kAppId)},
        {QStringLiteral("desktop entry of kelvarin-1.2"),
         QStringLiteral("share/applications/") + kAppId + QStringLiteral("12.desktop")},
        {QStringLiteral("metainfo"), QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId)},
        {QStringLiteral("scalable icon"), QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(kAppId)},
    };
    for (int n : kIconSizes)
        a.append({QStringLiteral("icon %1 px").arg(n), pngIcon(n)});
    return a;
}

// The files that only the Debian package holds, besides those of every
// installation: a /usr/local install has no use for them.
inline QList<std::pair<QString, QString>> debianFiles()
{
    return {
        {QStringLiteral("package changelog"), QStringLiteral("share/doc/kelvarin-qx/changelog.Debian.gz")},
        {QStringLiteral("lintian overrides"), QStringLiteral("share/lintian/overrides/kelvarin-qx")},
    };
}

struct Outcome {
    int nExit = -1;  // -1 when the program could not be started or crashed
    QString cOutput; // standard output and error together
};

// Runs a program to its end. DESTDIR is taken out of its environment, so that
// nothing the caller has set redirects an installation.
inline Outcome run(const QString& cProgram, const QStringList& aArgs)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DESTDIR"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(cProgram, aArgs);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit)
        return {-1, QString::fromLocal8Bit(p.readAll()) + p.errorString()};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAll())};
}

inline bool hasTool(const QString& cProgram)
{
    return !QStandardPaths::findExecutable(cProgram).isEmpty();
}

// The key = value pairs of a desktop entry's main group.
inline QHash<QString, QString> readDesktopEntry(const QString& cFile)
{
    QHash<QString, QString> h;
    QFile f(cFile);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return h;
    bool bMain = false;
    while (!f.atEnd()) {
        const QString cLine = QString::fromUtf8(f.readLine()).trimmed();
        if (cLine.startsWith(QLatin1Char('[')))
            bMain = cLine == QLatin1String("[Desktop Entry]");
        else if (bMain && cLine.contains(QLatin1Char('=')) && !cLine.startsWith(QLatin1Char('#')))
            h.insert(cLine.section(QLatin1Char('='), 0, 0).trimmed(), cLine.section(QLatin1Char('='), 1).trimmed());
    }
    return h;
}

inline QString describe(QRgb c)
{
    return QStringLiteral("#%1%2%3 alpha %4")
        .arg(qRed(c), 2, 16, QLatin1Char('0'))
        .arg(qGreen(c), 2, 16, QLatin1Char('0'))
        .arg(qBlue(c), 2, 16, QLatin1Char('0'))
        .arg(qAlpha(c));
}

// Compares a picture with the emblem's drawing at the centre of every cell
// and of the margin, and checks that the corners are cut away. Returns what
// differs, in words; empty when the picture is the emblem.
inline QString emblemDifferences(const QImage& src)
{
    const QImage img = src.convertToFormat(QImage::Format_ARGB32);
    const int n = img.width();
    if (n < 16 || img.height() != n)
        return QStringLiteral("not a square icon of at least 16 pixels: %1 x %2").arg(img.width()).arg(img.height());
    const QRgb kLight = qRgb(0xE0, 0xE0, 0xE0);
    const QRgb kMid = qRgb(0x80, 0x80, 0x80);
    const QRgb kDark = qRgb(0x40, 0x40, 0x40);
    const char* aRows[] = {"LLL", "MLM", "M.M"};
    const double s = n / 4.0;

    QStringList aDiff;
    auto expect = [&](const QString& cWhere, double x, double y, QRgb cWant) {
        const QRgb c = img.pixel(std::min(n - 1, static_cast<int>(x)), std::min(n - 1, static_cast<int>(y)));
        const bool bSame = qAlpha(c) == 255 && std::abs(qRed(c) - qRed(cWant)) <= 6
                           && std::abs(qGreen(c) - qGreen(cWant)) <= 6 && std::abs(qBlue(c) - qBlue(cWant)) <= 6;
        if (!bSame)
            aDiff << QStringLiteral("%1: %2 instead of %3").arg(cWhere, describe(c), describe(cWant));
    };
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) {
            const char ch = aRows[r][k];
            expect(QStringLiteral("cell %1 of row %2").arg(k + 1).arg(r + 1), s * (k + 1), s * (r + 1),
                   ch == 'L'   ? kLight
                   : ch == 'M' ? kMid
                               : kDark);
        }
    expect(QStringLiteral("top margin"), n / 2.0, s / 4, kDark);
    expect(QStringLiteral("left margin"), s / 4, n / 2.0, kDark);
    expect(QStringLiteral("bottom margin"), n / 2.0, n - 1 - s / 4, kDark);
    for (const QPoint& pt : {QPoint(0, 0), QPoint(n - 1, 0), QPoint(0, n - 1), QPoint(n - 1, n - 1)})
        if (qAlpha(img.pixel(pt)) > 128)
            aDiff << QStringLiteral("corner (%1, %2) is not cut away: %3")
                         .arg(pt.x())
                         .arg(pt.y())
                         .arg(describe(img.pixel(pt)));
    return aDiff.join(QStringLiteral("; "));
}

} // namespace desktoptree
