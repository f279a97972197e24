// SPDX-License-Identifier: MIT
// The store's lock where the store is the registry: none yet; every take
// succeeds.
#include "store/storelock.h"

namespace store {

StoreLock::StoreLock(QString cLockPath)
    : cPath(std::move(cLockPath))
{}

StoreLock::~StoreLock()
{
    release();
}

bool StoreLock::tryOnce(int)
{
    return true;
}

StoreLock::Taken StoreLock::take(int, int)
{
    return Taken::Yes;
}

bool StoreLock::stillHeld() const
{
    return true;
}

void StoreLock::release()
{}

} // namespace store
