// TInitialParams: what the start-up sequence found (command-line requests,
// problems to confirm, the group to select, the first word) for the main
// window's first show, and the start-up semaphore "sem:Qarn/Unicode" that
// serialises start-ups of the program in the user's session. The semaphore
// is taken before start-up phase 1 and given back when the record is
// deleted, once this instance can answer a second one.
//
// Ownership: the application object makes the record; the main window takes
// it over and deletes it after its first show. The record owns its
// semaphore. Threads: the GUI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/strings.h"
#include "platform/named_semaphore.h"

// The start-up semaphore; a NamedSemaphore of the product's name.
class TStartupSemaphore : public NamedSemaphore {};

inline constexpr char kStartupSemaphoreName[] = "sem:Qarn/Unicode";
inline constexpr int kStartupWaitMs = 5000;

class TInitialParams {
public:
    enum : uint32_t {
        kVersionChanged = 0x1,
        kConfirmProblem = 0x2,
        kSelectGroup = 0x4,
        kOpenPopupSearch = 0x8,
        kAlternativeFirst = 0x20,
    };

    TInitialParams() = default;
    ~TInitialParams();
    TInitialParams(const TInitialParams&) = delete;
    TInitialParams& operator=(const TInitialParams&) = delete;

    // Opens the semaphore on the first call; waits at most 5000 ms.
    bool AcquireStartupSemaphore();
    void ReleaseStartupSemaphore();
    bool IsAcquired() const { return acquired; }

    uint32_t flags = 0;
    __tnstrW text1;  // text for the Popup Search Window (flag 0x8)
    __tnstrW text2;
    __tnstrW text3;  // the first word to look up
    int32_t value = 5;
    __tnstrW text4;  // group name from the command line
    int32_t groupIndex = -1;
    __tnstrW text5;

private:
    std::unique_ptr<TStartupSemaphore> semaphore;
    bool acquired = false;
};
