// SPDX-License-Identifier: MIT
// The floor of the web figures: the least Qt window, built and loaded as the
// game is, that draws a frame and answers a key by drawing another. The web
// test measures it beside the game in the same run.
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

namespace {

class Square final : public QWidget {
public:
    Square() { setFocusPolicy(Qt::StrongFocus); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(192, 192, 192));
        p.fillRect(nX, 28, 28, 28, QColor(128, 128, 128));
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        nX += e->key() == Qt::Key_Left ? -28 : 28;
        update();
    }

private:
    int nX = 28;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Square w;
    w.setWindowTitle(QStringLiteral("floor"));
    w.resize(486, 524);
    w.show();
    w.setFocus();
    return QApplication::exec();
}
