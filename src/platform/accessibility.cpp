// Counters and announcements for assistive tools.
#include "platform/accessibility.h"

#include <QAccessible>

namespace platform {

Counter::Counter(const QString& cName, const QString& cWord, QWidget* parent)
    : QLabel(parent)
    , cWord(cWord)
{
    setObjectName(cName);
    setTextFormat(Qt::PlainText);
    setValue(0);
}

void Counter::setValue(std::int32_t nValue)
{
    const QString cText = QString::number(nValue);
    setText(cText);
    setAccessibleName(cWord + QLatin1Char(' ') + cText);
}

void announce(QWidget* source, const QString& cMessage)
{
    source->setAccessibleDescription(cMessage);
    QAccessibleEvent event(source, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

} // namespace platform
