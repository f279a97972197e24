// SPDX-License-Identifier: MIT
// kelvarin-1.2: the earlier build, which differs only in its high-score handling.
#include "game/run.h"

int main(int argc, char* argv[])
{
    return game::run(argc, argv, game::kBuild12);
}
