// SPDX-License-Identifier: MIT
// The source of chance: uniform numbers r with 0 <= r < 1. The game draws
// through one seam (util::Rnd), which tests point at a scripted source.
#pragma once

#include <random>
#include <vector>

namespace platform {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual double next() = 0; // 0 <= r < 1
};

// Seeded once per run from the system's entropy source. Reseeding from the
// clock before every draw would repeat a piece whenever two draws fall in one
// tick of the clock, as the first two draws of every game do.
class SystemRandom final : public RandomSource {
public:
    SystemRandom();
    double next() override;

private:
    std::mt19937_64 gEngine;
};

// Plays back a fixed list of numbers, over and over.
class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(std::vector<double> aValues);
    // The number that draws piece type nType (1 to 7) by the rule 7r + 1.
    static double forType(int nType);
    static ScriptedRandom ofTypes(const std::vector<int>& aTypes);
    double next() override;

private:
    std::vector<double> aScript;
    std::size_t nPos = 0;
};

} // namespace platform
