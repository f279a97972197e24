// SPDX-License-Identifier: MIT
// A slow disk for the store tests, loaded with LD_PRELOAD: a rename whose
// target's name ends with KQ_SLOW_NAME takes KQ_SLOW_MS milliseconds longer,
// as the last step of a save does on a slow or network home folder. Every
// other call goes straight through.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>

namespace {

void slowFor(const char* cPath)
{
    const char* cName = std::getenv("KQ_SLOW_NAME");
    const char* cMs = std::getenv("KQ_SLOW_MS");
    if (!cName || !cMs || !cPath)
        return;
    const std::size_t nPath = std::strlen(cPath), nName = std::strlen(cName);
    if (nPath < nName || std::strcmp(cPath + nPath - nName, cName) != 0)
        return;
    const long nWait = std::atol(cMs);
    timespec ts {nWait / 1000, (nWait % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0) {}
}

} // namespace

extern "C" int rename(const char* cOld, const char* cNew)
{
    using Rename = int (*)(const char*, const char*);
    static const auto fReal = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    slowFor(cNew);
    return fReal(cOld, cNew);
}

extern "C" int renameat(int nOldDir, const char* cOld, int nNewDir, const char* cNew)
{
    using RenameAt = int (*)(int, const char*, int, const char*);
    static const auto fReal = reinterpret_cast<RenameAt>(dlsym(RTLD_NEXT, "renameat"));
    slowFor(cNew);
    return fReal(nOldDir, cOld, nNewDir, cNew);
}
