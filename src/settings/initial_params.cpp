#include "settings/initial_params.h"

TInitialParams::~TInitialParams() {
    if (semaphore && acquired) ReleaseStartupSemaphore();
}

bool TInitialParams::AcquireStartupSemaphore() {
    if (!semaphore) {
        semaphore = std::make_unique<TStartupSemaphore>();
        semaphore->Open(kStartupSemaphoreName);  // a failure makes every wait fail
    }
    // A holder that waits again does not get a second count.
    bool got = semaphore->Wait(kStartupWaitMs);
    if (got) acquired = true;
    return got;
}

void TInitialParams::ReleaseStartupSemaphore() {
    if (semaphore) semaphore->Release();
    acquired = false;
}
