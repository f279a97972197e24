// SPDX-License-Identifier: MIT
// The text form of a list of events: one letter a kind, the argument after it
// and "*n" for n equal events in a row, so that a failing run fits in one line.
#include "driver/driver.h"

#include <QStringList>
#include <array>
#include <utility>

namespace driver {

namespace {
// Turns a list of events into comma-separated text and back, both ways through this one table of
// letters. encode() folds a run of equal events into one token, and decode() unfolds it again. One
// malformed token makes decode() give up the whole text, so a caller never gets part of a list.
// Case matters: p and P are different kinds.
constexpr std::array<std::pair<Kind, char>, 15> kLetters {{
    {Kind::Tick1, 't'},
    {Kind::TickFlash, 'f'},
    {Kind::TickEnd, 'e'},
    {Kind::Key, 'k'},
    {Kind::Start, 's'},
    {Kind::NewGame, 'n'},
    {Kind::Pause, 'p'},
    {Kind::Preview, 'P'},
    {Kind::Flash, 'F'},
    {Kind::Level, 'L'},
    {Kind::View, 'v'},
    {Kind::CloseTable, 'c'},
    {Kind::Clear, 'x'},
    {Kind::Answer, 'a'},
    {Kind::Paint, 'd'},
}};

// The nArg of the other kinds is not written, so it comes back from decode() as 0.
bool hasArg(Kind k)
{
    return k == Kind::Key || k == Kind::Answer;
}
} // namespace

QString encode(const std::vector<Event>& aEvents)
{
    QStringList a;
    for (std::size_t i = 0; i < aEvents.size();) {
        // Equality takes in nArg, so keys 3, 3 and 4 become "k3*2,k4".
        std::size_t j = i + 1;
        while (j < aEvents.size() && aEvents[j] == aEvents[i])
            ++j;
        const Event& e = aEvents[i];
        char ch = '?';
        for (const auto& [k, c] : kLetters)
            if (k == e.kind)
                ch = c;
        QString t = QString(QLatin1Char(ch));
        if (hasArg(e.kind))
            t += QString::number(e.nArg);
        if (j - i > 1)
            t += QLatin1Char('*') + QString::number(j - i);
        a << t;
        i = j;
    }
    return a.join(QLatin1Char(','));
}

std::optional<std::vector<Event>> decode(const QString& cText)
{
    std::vector<Event> a;
    // Empty parts are dropped, so an empty text gives an empty list; a part of blanks alone is
    // refused below.
    const QStringList aTokens = cText.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& cToken : aTokens) {
        const QString t = cToken.trimmed();
        if (t.isEmpty())
            return std::nullopt;
        std::optional<Kind> kind;
        for (const auto& [k, c] : kLetters)
            if (t[0] == QLatin1Char(c))
                kind = k;
        if (!kind)
            return std::nullopt;
        const QString cRest = t.mid(1);
        // For "k3*14" the argument is "3" and the count "14"; without a star the count is empty
        // and means one.
        const QString cArg = cRest.section(QLatin1Char('*'), 0, 0);
        const QString cCount = cRest.section(QLatin1Char('*'), 1, 1);
        Event e {*kind, 0};
        bool bOk = true;
        if (hasArg(*kind)) {
            // An empty argument fails to convert, so a bare "k" is refused.
            const int n = cArg.toInt(&bOk);
            if (!bOk || n < 0 || n > 255)
                return std::nullopt;
            e.nArg = static_cast<std::uint8_t>(n);
        } else if (!cArg.isEmpty()) {
            return std::nullopt;
        }
        int nCount = 1;
        if (!cCount.isEmpty()) {
            nCount = cCount.toInt(&bOk);
            if (!bOk || nCount < 1)
                return std::nullopt;
        }
        a.insert(a.end(), static_cast<std::size_t>(nCount), e);
    }
    return a;
}

} // namespace driver
