// Key codes. The key handler is written on the classic virtual-key codes
// (arrows 37-40, End 35, Page Down 34, Clear 12, digits 48-57, keypad digits
// 96-105, Enter 13); this maps a Qt key event onto them.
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

// The virtual-key code of a key press, or 0 for a key without one. The keypad
// modifier tells keypad 1 (97) from digit 1 (49); a keypad key with Num Lock
// off arrives as its navigation key (keypad 1 as End) and maps as that key.
int virtualKey(const QKeyEvent& event);

// Lets a window see every key press before the child that has the focus. The
// handler gets the virtual-key code and answers whether it took the key; a
// taken key goes no further. A key the handler leaves is passed on, and may
// reach the handler again on its way up to the window, which is harmless as
// long as the handler acts only on the keys it takes.
class KeyPreview : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(int nKeyCode)>;
    KeyPreview(QWidget* window, Handler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* wWindow;
    Handler fHandler;
};

} // namespace platform
