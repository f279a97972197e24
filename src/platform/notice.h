// SPDX-License-Identifier: MIT
// A notice to the player that does not wait for an answer: a message box
// with a warning icon and OK, shown beside its owner without blocking it or
// the game, and gone once closed.
#pragma once

class QString;
class QWidget;

namespace platform {

// The box's object name, by which tests find it.
inline constexpr const char* kNoticeName = "msgNotice";

void showNotice(QWidget* owner, const QString& cCaption, const QString& cText);
// The same box, without an owner, waiting for OK: for what the player must
// learn as the program ends, after its window has gone.
void showNoticeAndWait(const QString& cCaption, const QString& cText);

} // namespace platform
