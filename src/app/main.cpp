// SPDX-License-Identifier: MIT
// kelvarin: the current build, 1.2.1.
#include "game/run.h"

int main(int argc, char* argv[])
{
    return game::run(argc, argv, game::kBuild121);
}
