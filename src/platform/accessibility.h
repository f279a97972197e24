// What assistive tools are told: counters that read as "Score 1200", and
// announcements of changes in the well that a player would otherwise only see.
#pragma once

#include <QLabel>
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

// Sets the widget's accessible description to the message and tells
// assistive tools that it changed.
void announce(QWidget* source, const QString& cMessage);

} // namespace platform
