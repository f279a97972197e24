// Key mapping and the window's key preview, an application-wide event filter
// that acts on key presses addressed to any widget of its window.
#include "platform/keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace platform {

int virtualKey(const QKeyEvent& event)
{
    const int nKey = event.key();
    const bool bKeypad = event.modifiers().testFlag(Qt::KeypadModifier);
    if (nKey >= Qt::Key_0 && nKey <= Qt::Key_9)
        return (bKeypad ? vk::kNumpad0 : vk::kDigit0) + (nKey - Qt::Key_0);
    if (nKey >= Qt::Key_A && nKey <= Qt::Key_Z)
        return 65 + (nKey - Qt::Key_A);
    if (nKey >= Qt::Key_F1 && nKey <= Qt::Key_F12)
        return 112 + (nKey - Qt::Key_F1);
    switch (nKey) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Clear: return vk::kClear;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::kReturn;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return vk::kPageDown;
    case Qt::Key_End: return vk::kEnd;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return vk::kLeft;
    case Qt::Key_Up: return vk::kUp;
    case Qt::Key_Right: return vk::kRight;
    case Qt::Key_Down: return vk::kDown;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
    }
}

KeyPreview::KeyPreview(QWidget* window, Handler handler)
    : QObject(window)
    , wWindow(window)
    , fHandler(std::move(handler))
{
    qApp->installEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    if (w->window() != wWindow)
        return false;
    return fHandler(virtualKey(*static_cast<QKeyEvent*>(event)));
}

} // namespace platform
