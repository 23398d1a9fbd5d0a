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
        kVersionChanged = 0x1,      // the About dialog is shown
        kConfirmProblem = 0x2,      // no default dictionary: ask before going on
        kSelectGroup = 0x4,         // open the group at groupIndex
        kOpenPopupSearch = 0x8,     // open the Popup Search Window (with fileToOpen)
        kHideMenu = 0x10,           // build the main window without its menu bar
        kDefaultGroupCreated = 0x20,  // without a search text, show all words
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
    __tnstrW fileToOpen;   // the plain argument when it is no native dictionary
    __tnstrW searchText;   // "-sw": put into the word input and searched
    int32_t showCommand = 5;  // for the restore of the window placement
    __tnstrW groupName;    // "-d"
    int32_t groupIndex = -1;  // the group phase 4 selected (flag 0x4)
    __tnstrW plainText;    // the last plain argument, before it is classified

private:
    std::unique_ptr<TStartupSemaphore> semaphore;
    bool acquired = false;
};
