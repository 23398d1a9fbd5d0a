// LockDicAccess / UnlockDicAccess: one process-wide re-entrant lock that
// serialises access to dictionaries from the language processors, the
// shared-dictionary task and the web-dictionary plug-ins.
//
// The lock exists for the whole life of the process (it is never destroyed,
// so code running during static destruction may still take it). A thread may
// take it again while holding it; each LockDicAccess is paired with one
// UnlockDicAccess on the same thread.
#pragma once

void LockDicAccess();
void UnlockDicAccess();

// Holds the dictionary-access lock for the life of the scope.
class DicAccessLock {
public:
    DicAccessLock() { LockDicAccess(); }
    ~DicAccessLock() { UnlockDicAccess(); }
    DicAccessLock(const DicAccessLock&) = delete;
    DicAccessLock& operator=(const DicAccessLock&) = delete;
};
