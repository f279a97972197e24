// SPDX-License-Identifier: MIT
// A slow disk for the store tests, loaded with LD_PRELOAD: a rename or an
// exchange whose target's name ends with KQ_SLOW_NAME takes KQ_SLOW_MS
// milliseconds longer, as the last step of a save does on a slow or network
// home folder; with KQ_SLOW_TIMES, only the first that many of them. Every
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
    static int nSlowed = 0;
    const char* cTimes = std::getenv("KQ_SLOW_TIMES");
    if (cTimes && nSlowed >= std::atoi(cTimes))
        return;
    ++nSlowed;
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

extern "C" int renameat2(int nOldDir, const char* cOld, int nNewDir, const char* cNew, unsigned int nFlags)
{
    using RenameAt2 = int (*)(int, const char*, int, const char*, unsigned int);
    static const auto fReal = reinterpret_cast<RenameAt2>(dlsym(RTLD_NEXT, "renameat2"));
    slowFor(cNew);
    return fReal(nOldDir, cOld, nNewDir, cNew, nFlags);
}
