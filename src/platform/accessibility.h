// SPDX-License-Identifier: MIT
// What assistive tools are told: counters that read as "Score 1200", which
// widgets they see at all, and announcements of what a player would
// otherwise only see happen in the well.
//
// A screen reader speaks an announcement when a notification object appears;
// it says nothing when the name or description of a Qt widget changes, since
// Qt's desktop bridge sends the object in place of the new text.
#pragma once

#include <QLabel>
#include <QObject>
#include <cstdint>

namespace platform {

// A label that shows a number and names itself after it for screen readers.
class Counter : public QLabel {
    Q_OBJECT
public:
    Counter(const QString& cName, const QString& cWord, QWidget* parent);
    void setValue(std::int32_t nValue);

private:
    QString cWord;
};

// How assistive tools see one of the game's widgets. A widget left unmarked
// keeps what Qt gives it, except that a label inside a marked widget is read
// by its text with runs of blanks as one space.
enum class Seen : std::uint8_t {
    Whole,  // itself, with those of its children that are shown: a window, the well
    Inside, // only its shown children, standing in its place: a frame around texts
    Not,    // neither itself nor anything in it: a picture with nothing to read
};

// Marks a widget; role is what a Whole widget is to the tools. Mark it as
// soon as it is made: the tools keep the first view they were given of it.
void setSeen(QWidget* w, Seen s, int nRole = 0 /* QAccessible::Role; 0 keeps Qt's */);

// A notification that screen readers speak when it appears, wherever the
// keyboard focus is. One belongs to each window that announces.
class Announcer : public QObject {
    Q_OBJECT
public:
    explicit Announcer(QWidget* owner);
    void announce(const QString& cMessage);
    // While held, announcements are dropped: for a step that is undone
    // within the same handler, so that only what stays is said.
    void setHeld(bool bHold) { bHeld = bHold; }
    // The last announcement, empty before the first.
    const QString& message() const { return cMessage; }
    // True only while an announcement is being delivered.
    bool isShowing() const { return bShowing; }
    QWidget* owner() const;

signals:
    // Each announcement as it is made, whether or not a tool listens.
    void announced(const QString& cMessage);

private:
    QString cMessage;
    bool bShowing = false;
    bool bHeld = false;
};

} // namespace platform
