// SPDX-License-Identifier: MIT
// The random seam and the reading of scores.
#include "scores/util.h"

#include "platform/random.h"

#include <algorithm>
#include <limits>

namespace util {

namespace {
platform::RandomSource* pSource = nullptr;
}

std::optional<std::int64_t> digitsValue(const QString& cText, std::int64_t nCap)
{
    if (cText.isEmpty())
        return std::nullopt;
    std::int64_t n = 0;
    for (QChar ch : cText) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return std::nullopt;
        n = std::min(n * 10 + (ch.unicode() - '0'), nCap);
    }
    return n;
}

std::int32_t scoreValue(const QString& cText)
{
    // Digits beyond the 32-bit top count as the top, so that a score edited
    // into the file still ranks in the order it is shown.
    return static_cast<std::int32_t>(digitsValue(cText, std::numeric_limits<std::int32_t>::max()).value_or(0));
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
