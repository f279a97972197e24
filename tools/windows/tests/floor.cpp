// SPDX-License-Identifier: MIT
// The least a Qt program with the game's menu bar does on Windows: a main
// window with the same four menus, closed by File > Exit. The exit test holds
// the game's exit to this one's time.
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Exit floor"));
    QMenu* pFile = w.menuBar()->addMenu(QStringLiteral("&File"));
    pFile->addAction(QStringLiteral("&New Game"));
    pFile->addAction(QStringLiteral("&Pause"));
    pFile->addSeparator();
    QObject::connect(pFile->addAction(QStringLiteral("E&xit")), &QAction::triggered, &w, &QWidget::close);
    w.menuBar()->addMenu(QStringLiteral("&View"));
    w.menuBar()->addMenu(QStringLiteral("&Options"));
    w.menuBar()->addMenu(QStringLiteral("&Help"));
    w.resize(486, 525);
    w.show();
    return QApplication::exec();
}
