#include "foundation/dic_access_lock.h"

#include <mutex>

namespace {
std::recursive_mutex& DicAccessMutex() {
    static auto* mutex = new std::recursive_mutex;  // never destroyed: see the header
    return *mutex;
}
}  // namespace

void LockDicAccess() { DicAccessMutex().lock(); }
void UnlockDicAccess() { DicAccessMutex().unlock(); }
