// SPDX-License-Identifier: MIT
// Key mapping and the window's key preview, an application-wide event filter
// that acts on key presses addressed to any widget of its window.
#include "platform/keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QWidget>

#include <array>

namespace platform {

namespace {

// The digit of a key of the main keyboard's digit row, from what the source
// tells of the key itself; -1 for any other key, or when it tells nothing.
int rowDigit(const QKeyEvent& event, KeySource source)
{
    switch (source) {
    case KeySource::Xkb: {
        // Keycodes 10 to 19 are the row's keys 1 to 9 and 0, on every layout.
        const quint32 nCode = event.nativeScanCode();
        return nCode >= 10 && nCode <= 19 ? static_cast<int>((nCode - 9) % 10) : -1;
    }
    case KeySource::WindowsVk: {
        const quint32 nVk = event.nativeVirtualKey();
        return nVk >= 0x30 && nVk <= 0x39 ? static_cast<int>(nVk - 0x30) : -1;
    }
    case KeySource::QtKey: break;
    }
    return -1;
}

// The keypad's keys by digit, as they arrive with Num Lock off.
constexpr std::array<int, 10> kKeypadNavigation {Qt::Key_Insert, Qt::Key_End,   Qt::Key_Down,  Qt::Key_PageDown,
                                                 Qt::Key_Left,   Qt::Key_Clear, Qt::Key_Right, Qt::Key_Home,
                                                 Qt::Key_Up,     Qt::Key_PageUp};

// The X modifier bit that Num Lock sets (Mod2) in the native modifiers.
constexpr quint32 kNumLockMask = 0x10;

// A keypad key pressed with Shift under X11 as it arrives without Shift:
// the digit with Num Lock on, else the navigation key. Shift may have turned
// it either way, depending on the keyboard's settings.
int unshiftedKeypadKey(int nKey, bool bNumLock)
{
    int nDigit = -1;
    if (nKey >= Qt::Key_0 && nKey <= Qt::Key_9)
        nDigit = nKey - Qt::Key_0;
    for (std::size_t d = 0; d < kKeypadNavigation.size(); ++d)
        if (kKeypadNavigation[d] == nKey)
            nDigit = static_cast<int>(d);
    if (nDigit < 0)
        return nKey;
    return bNumLock ? Qt::Key_0 + nDigit : kKeypadNavigation[static_cast<std::size_t>(nDigit)];
}

} // namespace

KeySource hostKeySource()
{
    const QString cName = QGuiApplication::platformName();
    if (cName == QLatin1String("xcb") || cName.startsWith(QLatin1String("wayland")))
        return KeySource::Xkb;
    if (cName == QLatin1String("windows"))
        return KeySource::WindowsVk;
    return KeySource::QtKey;
}

int virtualKey(const QKeyEvent& event, KeySource source)
{
    int nKey = event.key();
    const bool bKeypad = event.modifiers().testFlag(Qt::KeypadModifier);
    if (!bKeypad) {
        if (const int nDigit = rowDigit(event, source); nDigit >= 0)
            return vk::kDigit0 + nDigit;
    } else if (source == KeySource::Xkb && event.modifiers().testFlag(Qt::ShiftModifier)) {
        nKey = unshiftedKeypadKey(nKey, (event.nativeModifiers() & kNumLockMask) != 0);
    }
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

bool KeyPreview::menuHasKeyboard()
{
    // An active menu bar holds the focus until it is left; an open menu is a
    // popup that has grabbed the keyboard.
    return QApplication::activePopupWidget() || qobject_cast<QMenuBar*>(QApplication::focusWidget());
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    if (w->window() != wWindow)
        return false;
    const auto* pKey = static_cast<QKeyEvent*>(event);
    if (pKey->key() == Qt::Key_F10 && (pKey->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
        && !QApplication::activePopupWidget()) {
        if (QMenuBar* pMenuBar = wWindow->findChild<QMenuBar*>()) {
            // The menu bar has no call to make it active: it watches its
            // window for the override that a press of Alt alone sends, and
            // turns active, or inactive again, on the release. F10 sends it
            // that pair. A key event of Alt itself reads its modifiers with
            // Alt turned over, so the press is made without Alt to read as
            // Alt alone.
            QKeyEvent ePress(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
            QCoreApplication::sendEvent(pMenuBar->window(), &ePress);
            QKeyEvent eRelease(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
            QCoreApplication::sendEvent(pMenuBar->window(), &eRelease);
            return true;
        }
    }
    if (menuHasKeyboard())
        return false;
    return fHandler(virtualKey(*pKey));
}

} // namespace platform
