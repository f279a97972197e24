// SPDX-License-Identifier: MIT
// Random sources. SystemRandom mixes several words of std::random_device into
// its seed, so two runs started in the same second still differ.
#include "platform/random.h"

#include <array>

namespace platform {

SystemRandom::SystemRandom()
{
    std::random_device rd;
    std::array<std::random_device::result_type, 8> aSeed {};
    for (auto& w : aSeed)
        w = rd();
    std::seed_seq seq(aSeed.begin(), aSeed.end());
    gEngine.seed(seq);
}

double SystemRandom::next()
{
    // 53 random bits over 2^53: every value lies in [0, 1).
    return static_cast<double>(gEngine() >> 11) * 0x1.0p-53;
}

ScriptedRandom::ScriptedRandom(std::vector<double> aValues)
    : aScript(std::move(aValues))
{}

double ScriptedRandom::forType(int nType)
{
    return (nType - 1 + 0.5) / 7.0;
}

ScriptedRandom ScriptedRandom::ofTypes(const std::vector<int>& aTypes)
{
    std::vector<double> a;
    a.reserve(aTypes.size());
    for (int t : aTypes)
        a.push_back(forType(t));
    return ScriptedRandom(std::move(a));
}

double ScriptedRandom::next()
{
    if (aScript.empty())
        return 0.0;
    const double r = aScript[nPos];
    nPos = (nPos + 1) % aScript.size();
    return r;
}

} // namespace platform
