// SPDX-License-Identifier: MIT
// Compares a page's picture of the game's window with the window as the
// Linux program draws it offscreen: the welcome frame of a first run, its
// client area pixel for pixel. Prints one line for each control whose pixels
// differ (its name, how many pixels, and where), or "identical".
//   webframe <page.png> [1.2]
// The page's picture is the canvas alone, as the browser shows it at a
// pixel ratio of 1.
#include "game/build.h"
#include "game/form1.h"
#include "game/run.h"
#include "platform/fonts.h"
#include "store/memorystore.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QRect>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: webframe <page.png> [1.2]\n");
        return 2;
    }
    const bool bEarlier = argc > 2 && QByteArray(argv[2]) == "1.2";
    game::applyLook();
    fonts::bringOwnFaces();
    store::MemoryStore store;
    game::Form1 w(bEarlier ? game::kBuild12 : game::kBuild121, store);
    w.adjustSize();
    w.show();
    const QImage mine = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage page = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    if (page.isNull()) {
        std::fprintf(stderr, "webframe: cannot read %s\n", argv[1]);
        return 2;
    }
    if (page.size() != mine.size()) {
        std::printf("size: the page's window is %dx%d, the desktop's %dx%d\n", page.width(), page.height(),
                    mine.width(), mine.height());
        return 1;
    }
    QWidget* wClient = w.centralWidget();
    const QRect rClient = wClient->geometry();
    // The differing pixels by the control that draws them.
    QMap<QString, QPair<int, QRect>> mDiffer;
    for (int y = rClient.top(); y <= rClient.bottom(); ++y)
        for (int x = rClient.left(); x <= rClient.right(); ++x) {
            if (mine.pixel(x, y) == page.pixel(x, y))
                continue;
            const QPoint p = wClient->mapFrom(&w, QPoint(x, y));
            QWidget* c = wClient->childAt(p);
            const QString cName = !c ? QStringLiteral("wClient")
                                     : (c->objectName().isEmpty() ? QString::fromLatin1(c->metaObject()->className())
                                                                  : c->objectName());
            auto& e = mDiffer[cName];
            e.first += 1;
            e.second |= QRect(p, QSize(1, 1));
        }
    if (mDiffer.isEmpty()) {
        std::printf("identical: %dx%d client area\n", rClient.width(), rClient.height());
        return 0;
    }
    for (auto it = mDiffer.cbegin(); it != mDiffer.cend(); ++it)
        std::printf("%s %d %d,%d %dx%d\n", qPrintable(it.key()), it->first, it->second.x(), it->second.y(),
                    it->second.width(), it->second.height());
    return 1;
}
