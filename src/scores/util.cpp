// The random seam and the reading of scores.
#include "scores/util.h"

#include "platform/random.h"

#include <limits>

namespace util {

namespace {
platform::RandomSource* pSource = nullptr;
}

std::int32_t scoreValue(const QString& cText)
{
    if (cText.isEmpty() || cText.size() > 64)
        return 0;
    qint64 n = 0;
    for (QChar ch : cText) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return 0;
        n = n * 10 + (ch.unicode() - '0');
        if (n > std::numeric_limits<std::int32_t>::max())
            return 0;
    }
    return static_cast<std::int32_t>(n);
}

std::int32_t ScoreEntry::nValue() const
{
    return scoreValue(cScore);
}

double Rnd()
{
    if (!pSource) {
        static platform::SystemRandom system;
        return system.next();
    }
    return pSource->next();
}

void setRandomSource(platform::RandomSource* source)
{
    pSource = source;
}

} // namespace util
