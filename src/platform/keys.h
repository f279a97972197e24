// SPDX-License-Identifier: MIT
// Key codes. The key handler is written on the classic virtual-key codes
// (arrows 37-40, End 35, Page Down 34, Clear 12, digits 48-57, keypad digits
// 96-105, Enter 13); this maps a Qt key event onto them by the key pressed,
// not by the character it types, so that Shift and the layout change nothing.
#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

namespace platform {

namespace vk {
inline constexpr int kClear = 12;
inline constexpr int kReturn = 13;
inline constexpr int kPageDown = 34;
inline constexpr int kEnd = 35;
inline constexpr int kLeft = 37;
inline constexpr int kUp = 38;
inline constexpr int kRight = 39;
inline constexpr int kDown = 40;
inline constexpr int kDigit0 = 48;
inline constexpr int kNumpad0 = 96;
} // namespace vk

// What a window system tells of the key itself, beside the character.
enum class KeySource {
    QtKey,     // nothing: the key as Qt names it (offscreen, tests, other systems)
    Xkb,       // X11 and Wayland: the keycode, 10 to 19 on the digit row
    WindowsVk, // Windows: the virtual-key code, which is the key's own
};
// The source that the running platform offers.
KeySource hostKeySource();

// The virtual-key code of a key press, or 0 for a key without one. The keypad
// modifier tells keypad 1 (97) from digit 1 (49); a keypad key with Num Lock
// off arrives as its navigation key (keypad 1 as End) and maps as that key.
// The digit row maps by its key where the source tells it, so a shifted 1
// ("!" on a US layout) and the French row's unshifted "&" are digit 1. Under
// X11 Shift turns a keypad key to its other meaning (keypad 4 to Left with
// Num Lock on); the keypad maps as it would unshifted, by Num Lock alone.
int virtualKey(const QKeyEvent& event, KeySource source = hostKeySource());

// Lets a window see every key press before the child that has the focus. The
// handler gets the virtual-key code and answers whether it took the key; a
// taken key goes no further. A key the handler leaves is passed on, and may
// reach the handler again on its way up to the window, which is harmless as
// long as the handler acts only on the keys it takes.
//
// The window's menu comes first: while its menu bar is active or a menu is
// open, keys go to the menu and never to the handler. F10 activates the menu
// bar as a tap of Alt does, and leaves it again when it is active.
class KeyPreview : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(int nKeyCode)>;
    KeyPreview(QWidget* window, Handler handler);

    // True while the menu bar has the keyboard or a menu is open.
    static bool menuHasKeyboard();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* wWindow;
    Handler fHandler;
};

} // namespace platform
