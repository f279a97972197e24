// SPDX-License-Identifier: MIT
// Renders the game's emblem to the PNG icons of the hicolor theme, one per
// size, from the same vector drawing that the window icon uses.
//
//   iconpng <folder> <icon name> <size>...
// writes <folder>/<size>x<size>/apps/<icon name>.png for each size.
#include "game/pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList aArgs = QCoreApplication::arguments();
    if (aArgs.size() < 4) {
        std::fprintf(stderr, "usage: iconpng <folder> <icon name> <size>...\n");
        return 2;
    }
    const QDir dRoot(aArgs.at(1));
    const QString cName = aArgs.at(2);
    for (qsizetype i = 3; i < aArgs.size(); ++i) {
        bool bOk = false;
        const int n = aArgs.at(i).toInt(&bOk);
        if (!bOk || n < 1 || n > 1024) {
            std::fprintf(stderr, "iconpng: not a size: %s\n", qPrintable(aArgs.at(i)));
            return 2;
        }
        QImage img(n, n, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        game::paintEmblem(p, QRectF(0, 0, n, n));
        p.end();

        const QString cFolder = QStringLiteral("%1x%1/apps").arg(n);
        const QString cFile = dRoot.filePath(cFolder + QLatin1Char('/') + cName + QStringLiteral(".png"));
        if (!dRoot.mkpath(cFolder) || !img.convertToFormat(QImage::Format_ARGB32).save(cFile, "PNG")) {
            std::fprintf(stderr, "iconpng: cannot write %s\n", qPrintable(cFile));
            return 1;
        }
    }
    return 0;
}
